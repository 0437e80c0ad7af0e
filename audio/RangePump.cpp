#include "audio/RangePump.h"

#include <algorithm>

namespace tonaro {

bool stop_wanted(const PumpHooks& hooks) { return hooks.stop_requested && hooks.stop_requested(); }

RangePump::RangePump(MediaControl* control, const PumpHooks& hooks)
    : m_control(control)
    , m_hooks(hooks)
{
}

PumpEnd RangePump::ending(int64_t finish)
{
    m_ended_at = m_control->position();
    // What of the range the file held when it was opened: a range that
    // reached past its end then is covered where the data ends.
    const int64_t reachable = std::min(finish, m_control->facts().size);
    if (m_ended_at < reachable && (!m_control->is_open() || m_control->size() < reachable))
        return PumpEnd::SourceEnded;
    return PumpEnd::Covered;
}

PumpEnd RangePump::seek(int64_t unit, int64_t lead_in, const std::function<void()>& restart)
{
    if (!m_control)
        return PumpEnd::NoRange;
    m_control->seek(std::max<int64_t>(unit - std::max<int64_t>(lead_in, 0), 0));
    if (restart)
        restart();
    m_ended_at = m_control->position();
    if (lead_in <= 0)
        return PumpEnd::Covered;
    int stalled = 0;
    while (!stop_wanted(m_hooks)) {
        const int64_t before = m_control->position();
        m_ended_at = before;
        if (m_control->is_end() || before >= unit || stalled >= max_stalled_pumps)
            return PumpEnd::Covered;
        if (!m_control->pump(1) && m_control->last_flow() != Flow::Ok)
            return PumpEnd::Refused;
        stalled = m_control->position() == before ? stalled + 1 : 0;
    }
    m_ended_at = m_control->position();
    return PumpEnd::Stopped;
}

PumpEnd RangePump::run(int64_t start, int64_t finish, int64_t units_per_pump)
{
    int stalled = 0;
    while (!stop_wanted(m_hooks)) {
        if (!m_control || start >= finish)
            return PumpEnd::NoRange;
        const int64_t position = m_control->position();
        if (m_control->is_end() || position >= finish)
            return ending(finish);
        if (m_hooks.progress)
            m_hooks.progress->store(
                static_cast<double>(position - start) / static_cast<double>(finish - start));
        // A short pump is caught by is_end on the next round. A reader that
        // neither moves nor says it has ended (damaged data it cannot step
        // over) would keep this loop turning: after a few such rounds its
        // data counts as ended.
        if (!m_control->pump(std::min(finish - position, units_per_pump))
            && m_control->last_flow() != Flow::Ok) {
            m_ended_at = m_control->position();
            return PumpEnd::Refused;
        }
        if (m_control->position() != position)
            stalled = 0;
        else if (++stalled >= max_stalled_pumps)
            return ending(finish);
    }
    if (m_control)
        m_ended_at = m_control->position();
    return PumpEnd::Stopped;
}

}
