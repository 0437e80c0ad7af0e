#include "audio/M4rWriter.h"

#include "audio/LibavLoader.h"
#include "audio/libav/AacRates.h"
#include "pelmo/system/Log.h"
#include "pelmo/system/Text.h"

namespace tonaro {

M4rWriter::M4rWriter(pelmo::File file, int bitrate)
{
    if (const LibavModuleFunctions* module = libav_module()) {
        m_sink.reset(module->make_m4r_writer(&file, bitrate));
    } else {
        pelmo::log() << u"M4rWriter: " << pelmo::from_utf8(libav_module_failure()) << u"\n";
    }
}

M4rWriter::~M4rWriter() { finish(); }

int M4rWriter::aac_rate_for(int rate) { return aac_encoder_rate_for(rate); }

Flow M4rWriter::on_data(const Chunk& chunk)
{
    pelmo::ScopedLock guard(lock());
    return m_sink ? m_sink->on_data(chunk) : Flow::Error;
}

bool M4rWriter::finish()
{
    pelmo::ScopedLock guard(lock());
    return m_sink && m_sink->finish();
}

bool M4rWriter::ok() const { return m_sink && m_sink->ok(); }

int64_t M4rWriter::frames() const { return m_sink ? m_sink->frames() : 0; }

int M4rWriter::output_rate() const { return m_sink ? m_sink->output_rate() : 0; }

}
