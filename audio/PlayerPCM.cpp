/*
 * Forwards each player operation to the worker the factory makes. Construction stops with a fatal
 * error when there is no worker, so every method uses the worker without checking it, and
 * destruction shuts it down.
 */
#include "audio/PlayerPCM.h"

#include "pelmo/system/FatalError.h"

namespace tonaro {

PlayerPCM::PlayerPCM(const PlayerWorkerFactory& make_worker)
    : m_worker(make_worker ? make_worker(*this) : nullptr)
{
    if (!m_worker)
        pelmo::fatal_error(u"no worker to play through", u"PlayerPCM::PlayerPCM");
}

PlayerPCM::~PlayerPCM() { m_worker->shut_down(); }

Flow PlayerPCM::on_data(const Chunk&)
{
    pelmo::fatal_error(u"on_data unexpected - player is active object", u"PlayerPCM::on_data");
}

bool PlayerPCM::play() { return m_worker->play(); }

bool PlayerPCM::stop() { return m_worker->stop(); }

bool PlayerPCM::is_finished() { return m_worker->is_finished(); }

int32_t PlayerPCM::unplayed_frames() { return m_worker->unplayed_frames(); }

}
