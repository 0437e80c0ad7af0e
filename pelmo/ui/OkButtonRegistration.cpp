/*
 * Ties a button's OK registration to this object's lifetime: the constructor registers the button
 * with its form's implementation and the destructor unregisters it, each only when the button has
 * a form.
 */
#include "pelmo/ui/OkButtonRegistration.h"

#include "pelmo/system/Log.h"
#include "pelmo/ui/ControlButtonBase.h"
#include "pelmo/ui/Form.h"
#include "pelmo/ui/FormImpl.h"

namespace pelmo {

OkButtonRegistration::OkButtonRegistration(ControlButtonBase& button, bool drawn)
    : m_button(button)
{
    log() << u"ControlButtonImplOKPocket solid=" << drawn << u"\n";
    if (Form* form = m_button.form())
        form->impl().register_button_ok(m_button);
}

OkButtonRegistration::~OkButtonRegistration()
{
    if (Form* form = m_button.form())
        form->impl().unregister_button_ok(m_button);
}

}
