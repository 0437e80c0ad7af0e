// The skin archive reader on any file: listing, member reads, seeks, finds,
// and loading skin data from it.
#include "pelmo/skin/SkinArchive.h"
#include "pelmo/system/File.h"
#include "pelmo/system/Paths.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unistd.h>

// The scratch path carries the process id, so fuzzing processes running side by side each keep
// their own archive file; it is built once and overwritten with every input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::u16string path
        = pelmo::device_path("/tmp/fuzz_skin_archive_" + std::to_string(::getpid()) + ".zip");
    {
        pelmo::File file(path, pelmo::File::Write);
        file.write(data, size);
    }
    pelmo::SkinArchive archive(path);
    uint8_t buffer[64];
    // At most 64 members are visited, so an archive that keeps yielding names still ends; an empty
    // name ends the listing sooner.
    for (int members = 0; members < 64; ++members) {
        std::u16string name = archive.next_entry();
        if (name.empty())
            break;
        // Neither a short read nor read_all may return more bytes than size() reports; the trap
        // turns such a result into a crash the fuzzer records.
        if (archive.read(buffer, sizeof buffer) > archive.size())
            __builtin_trap();
        archive.skip(100);
        archive.seek(archive.size() / 2);
        bool complete = false;
        if (archive.read_all(&complete).size() > archive.size())
            __builtin_trap();
    }
    archive.find_entry(u"default.skin");
    auto member = pelmo::SkinArchive::read_member(path, u"a.png");
    (void)member;
    return 0;
}
