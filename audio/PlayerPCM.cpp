#include "audio/PlayerPCM.h"

#include "audio/PlayerThread.h"
#include "pelmo/system/FatalError.h"

namespace tonaro {

PlayerPCM::PlayerPCM()
    : m_thread(std::make_unique<PlayerThread>(*this))
{
}

PlayerPCM::~PlayerPCM() { m_thread->shut_down(); }

Flow PlayerPCM::on_data(const Chunk&)
{
    pelmo::fatal_error(u"on_data unexpected - player is active object", u"PlayerPCM::on_data");
}

bool PlayerPCM::play() { return m_thread->play(); }

bool PlayerPCM::stop() { return m_thread->stop(); }

bool PlayerPCM::is_finished() { return m_thread->is_finished(); }

int32_t PlayerPCM::unplayed_frames() { return m_thread->unplayed_frames(); }

}
