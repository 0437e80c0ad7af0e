// The command line on its two ways in: as the arguments of a start (split
// at NUL bytes), parsed, turned into the text handed to a running copy and
// back into a file; and as the text a running copy receives (UTF-16LE),
// turned into the file it opens and the folder the browser then shows.
// Host names travel through device paths byte for byte. The first input
// byte chooses the way.

#include "app/browser/FolderListing.h"
#include "app/browser/FolderTitle.h"
#include "app/program/CommandLine.h"
#include "pelmo/system/FileInfo.h"
#include "pelmo/system/Paths.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

void arguments(const uint8_t* data, size_t size)
{
    std::vector<std::string> words { "tonaro" };
    std::string word;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word.push_back(char(data[i]));
        }
    }
    words.push_back(word);
    // Every host name that has a device form comes back byte for byte (a
    // leading '%' would be read as a macro).
    for (const std::string& w : words) {
        if (!w.empty() && w[0] != '%' && pelmo::has_device_form(w)
            && pelmo::host_path(pelmo::device_path(w)) != w)
            __builtin_trap();
    }
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    const tonaro::CommandLine line = tonaro::parse_command_line(int(words.size()), argv.data());
    if (line.action != tonaro::CommandLine::Action::Run)
        return;
    // What a start hands over names the same file at the other end.
    const std::u16string text = tonaro::command_line_text(line);
    if (tonaro::file_from_command_line(text.empty() ? u"%CommandLineEmpty%" : text) != line.file)
        __builtin_trap();
}

void handed_over(const uint8_t* data, size_t size)
{
    std::u16string text;
    for (size_t i = 0; i + 1 < size; i += 2)
        text.push_back(char16_t(data[i] | data[i + 1] << 8));
    const std::u16string file = tonaro::file_from_command_line(text);
    if (file.empty())
        return;
    // What the main form does with it before it lists a folder.
    const std::u16string folder = pelmo::parent(file);
    tonaro::normalise_folder(folder);
    tonaro::is_root_folder(folder);
    tonaro::is_audio_file(file);
    pelmo::FileInfo info(file);
    info.exists();
    info.is_directory();
    tonaro::display_path(file, u"\\home\\user");
    tonaro::folder_title(
        folder, u"My device", 200, [](std::u16string_view t) { return int(t.size()) * 7; }, u"\\home\\user");
    pelmo::displayed_path(file);
    pelmo::host_path(file);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] & 1)
        arguments(data + 1, size - 1);
    else
        handed_over(data + 1, size - 1);
    return 0;
}
