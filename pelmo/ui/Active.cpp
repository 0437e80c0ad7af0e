/*
 * Gives each active object an id from one process-wide counter at construction and checks at
 * destruction that it is no longer active. cancel() hands an active object to the application's
 * scheduler.
 */
#include "pelmo/ui/Active.h"

#include <string>

#include "pelmo/system/AtomicCounter.h"
#include "pelmo/system/FatalError.h"
#include "pelmo/ui/ActiveScheduler.h"
#include "pelmo/ui/Application.h"

namespace pelmo {

namespace {

AtomicCounter& object_counter()
{
    static AtomicCounter counter(0);
    return counter;
}

std::u16string decimal(int32_t value)
{
    std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

}

CActive::CActive()
    : m_id(object_counter().increment())
{
}

CActive::~CActive()
{
    if (m_active)
        fatal_error(u"Active object " + decimal(m_id) + u" is destroyed while active",
            u"CActive::~CActive()");
}

void CActive::cancel()
{
    if (!m_active)
        return;
    // Without an application object there is no scheduler, and nothing is cancelled.
    if (Application* app = application())
        app->scheduler().cancel(*this);
}

}
