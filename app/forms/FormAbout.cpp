/*
 * Builds the About dialog from the dialogs skin, with an empty outside-close handler.
 */
#include "app/forms/FormAbout.h"

namespace tonaro {

FormAbout::FormAbout(pelmo::Form& owner, pelmo::Properties& dialogs_skin)
    : AppDialog(owner, dialogs_skin, u"FormAbout", {})
{
}

}
