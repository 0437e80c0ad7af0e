// tonaro-cli decode FILE OUT.wav [--from T] [--to T]: the PCM the engine
// delivers for a file (or a stretch of it) as a 16-bit WAV file.

#include "audio/DataNode.h"
#include "audio/MediaFile.h"
#include "audio/RangePump.h"
#include "cli/Commands.h"
#include "cli/MediaArgument.h"
#include "cli/TimeArgument.h"
#include "cli/WavWriter.h"
#include "pelmo/system/Paths.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

namespace tonaro {

namespace {

// The end of the chain: every pushed chunk goes into the WAV file.
class WavSink : public DataSink {
public:
    explicit WavSink(WavWriter& writer)
        : m_writer(writer)
    {
    }
    Flow on_data(const Chunk& pcm) override
    {
        if (!m_writer.write(pcm))
            m_failed = true;
        return m_failed ? Flow::Error : Flow::Ok;
    }
    bool failed() const { return m_failed; }

private:
    WavWriter& m_writer;
    bool m_failed { false };
};

struct DecodeArguments {
    const char* input { nullptr };
    const char* output { nullptr };
    std::optional<double> from;
    std::optional<double> to;
};

bool parse_arguments(int argc, char** argv, DecodeArguments& args)
{
    for (int i = 1; i < argc; ++i) {
        const bool has_value = i + 1 < argc;
        if (std::strcmp(argv[i], "--from") == 0 && has_value) {
            args.from = parse_time(argv[++i]);
            if (!args.from)
                return false;
        } else if (std::strcmp(argv[i], "--to") == 0 && has_value) {
            args.to = parse_time(argv[++i]);
            if (!args.to)
                return false;
        } else if (argv[i][0] == '-' && argv[i][1] != 0) {
            return false;
        } else if (!args.input) {
            args.input = argv[i];
        } else if (!args.output) {
            args.output = argv[i];
        } else {
            return false;
        }
    }
    return args.input && args.output && (!args.from || !args.to || *args.from <= *args.to);
}

}

int command_decode(int argc, char** argv)
{
    DecodeArguments args;
    if (!parse_arguments(argc, argv, args)) {
        std::fprintf(stderr, "usage: tonaro-cli decode FILE OUT.wav [--from SECONDS] [--to SECONDS]\n");
        return ExitFailure;
    }
    OpenedMedia opened = open_media_argument(args.input);
    if (!opened.media)
        return opened.exit_code;
    MediaFile& media = *opened.media;
    MediaControl& control = media.control();

    WavWriter writer(pelmo::device_path(args.output));
    if (!writer.ok()) {
        std::fprintf(stderr, "tonaro-cli: cannot write \"%s\"\n", args.output);
        return ExitFailure;
    }
    WavSink sink(writer);
    connect(media.source(), &sink);

    // The stretch in the media's own units; the reader pushes PCM through
    // the chain until its position passed the end.
    const int64_t start = args.from ? seconds_to_units(control, *args.from) : 0;
    const int64_t finish
        = args.to ? seconds_to_units(control, *args.to) : std::numeric_limits<int64_t>::max();
    // Half a second per pump; a failed write refuses the chunk and ends it.
    RangePump pump(&control, {});
    if (start > 0)
        pump.seek(start, 0, [&media] { media.reset(); });
    pump.run(start, finish, std::max<int64_t>(seconds_to_units(control, 0.5), 1));
    connect(media.source(), nullptr);
    writer.default_format(control.channels(), control.rate());
    if (sink.failed() || !writer.finish()) {
        std::fprintf(stderr, "tonaro-cli: writing \"%s\" failed\n", args.output);
        return ExitFailure;
    }
    std::fprintf(stderr, "tonaro-cli: %u frames written to \"%s\"\n", writer.frames_written(), args.output);
    return ExitOk;
}

static const CommandRegistration decode_registration { { "decode", "decode FILE OUT.wav [--from T] [--to T]",
    "decode to a 16-bit PCM WAV file", &command_decode } };

}
