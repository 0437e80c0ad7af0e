#pragma once
// The debug log. Switched by the 32-bit registry value "Log" under
// HKEY_CURRENT_USER\Software\ZEMA, read at every call to log(). When on, it
// writes UTF-16LE (with byte-order mark) to "<private temp>/<program>.txt",
// a new empty file each time logging is switched on, unless another running
// copy of the program is logging into it: every copy appends. Any thread may
// log: each log() statement is written whole, under the log's lock.
//
//     log() << u"FormMain::on_keydown " << key << u"\n";

#include <cstdint>
#include <string>
#include <string_view>

namespace pelmo {

class LogLine {
public:
    explicit LogLine(bool enabled)
        : m_enabled(enabled)
    {
    }
    ~LogLine();
    LogLine(const LogLine&) = delete;
    LogLine& operator=(const LogLine&) = delete;

    LogLine& operator<<(std::u16string_view text);
    LogLine& operator<<(const char16_t* text) { return *this << std::u16string_view(text); }
    LogLine& operator<<(const std::u16string& text) { return *this << std::u16string_view(text); }
    // Narrow text, converted from the ANSI code page.
    LogLine& operator<<(std::string_view text);
    LogLine& operator<<(const char* text) { return *this << std::string_view(text); }
    LogLine& operator<<(const std::string& text) { return *this << std::string_view(text); }
    LogLine& operator<<(int value);
    LogLine& operator<<(unsigned value);
    LogLine& operator<<(long value);
    LogLine& operator<<(unsigned long value);
    LogLine& operator<<(long long value);
    LogLine& operator<<(double value);
    LogLine& operator<<(bool value);

private:
    bool m_enabled;
    std::u16string m_text;
};

LogLine log();
// Forces what was logged to the file.
void flush_log();
// The host path of the log file (whether or not logging is on).
std::string log_file_path();
// The private per-user folder (mode 0700) for the log and the instance channel.
std::string private_folder();

}
