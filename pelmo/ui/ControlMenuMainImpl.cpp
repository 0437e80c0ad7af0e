/*
 * Registers the control with its form as the main menu on construction and unregisters it on
 * destruction, whenever a form exists.
 */
#include "pelmo/ui/ControlMenuMainImpl.h"

#include "pelmo/ui/Form.h"

namespace pelmo {

ControlMenuMainImpl::ControlMenuMainImpl(Container& owner, std::u16string_view name, Binding binding)
    : Control(owner, name, binding)
{
    set_want_focus(false);
    if (Form* f = form())
        f->register_menu_main(*this);
}

ControlMenuMainImpl::~ControlMenuMainImpl()
{
    if (Form* f = form())
        f->unregister_menu_main(*this);
}

}
