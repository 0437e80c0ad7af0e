#pragma once
// Registers a button with its form window as a target of the platform OK
// button for as long as this object lives.

namespace pelmo {

class ControlButtonBase;

class OkButtonRegistration {
public:
    OkButtonRegistration(ControlButtonBase& button, bool drawn);
    ~OkButtonRegistration();
    OkButtonRegistration(const OkButtonRegistration&) = delete;
    OkButtonRegistration& operator=(const OkButtonRegistration&) = delete;

private:
    ControlButtonBase& m_button;
};

}
