/*
 * Turns device paths, the wide '\'-separated form used here, into their parts and into host paths
 * and back. expand replaces one leading macro and turns every '/' in the rest into '\'. The
 * splitting helpers look for the last separator of either kind, while paths_equal,
 * path_starts_with and root_of expand first. host_path and device_path map between that form and
 * host bytes, and decode_host and has_device_form apply one rule for which bytes count as valid
 * UTF-8.
 */
#include "pelmo/system/Paths.h"

#include "pelmo/system/AppIdentity.h"
#include "pelmo/system/SpecialFolders.h"
#include "pelmo/system/Text.h"

#include <functional>

namespace pelmo {

namespace {

bool is_separator(char16_t c) { return c == u'\\' || c == u'/'; }

size_t last_separator(std::u16string_view path) { return path.find_last_of(u"\\/"); }

struct Macro {
    std::u16string_view name;
    std::function<std::u16string()> replacement;
};

// Only the first macro that matches the start of a path is used, in this order; each replacement
// is fetched anew on every expand.
const Macro macros[] = {
    { u"%app_full_name%", [] { return app_full_name(); } },
    { u"%app_path%", [] { return app_path(); } },
    { u"%app_name%", [] { return app_name(); } },
    { u"%my_documents%", [] { return special_folder(SpecialFolder::MyDocuments); } },
    { u"%windows%", [] { return special_folder(SpecialFolder::Windows); } },
    { u"%startup%", [] { return special_folder(SpecialFolder::Startup); } },
    { u"%programs%", [] { return special_folder(SpecialFolder::Programs); } },
    { u"%start_menu%", [] { return special_folder(SpecialFolder::StartMenu); } },
    { u"%program_files%", [] { return special_folder(SpecialFolder::ProgramFiles); } },
};

}

std::u16string expand(std::u16string_view path)
{
    std::u16string result;
    for (const Macro& macro : macros) {
        // A macro counts only at the very start: "x/%app_path%" becomes "x\%app_path%" and nothing
        // more.
        if (path.starts_with(macro.name)) {
            // The replacement is taken as it is; only the rest is turned.
            result = macro.replacement();
            path.remove_prefix(macro.name.size());
            break;
        }
    }
    // For example "%app_path%/data/a.ini" gives app_path() followed by "\data\a.ini".
    result.reserve(result.size() + path.size());
    for (char16_t c : path)
        result.push_back(c == u'/' ? u'\\' : c);
    return result;
}

std::u16string extension(std::u16string_view path)
{
    // The dot must come after the last separator: "a.d\file" has no extension, ".ini" gives "ini"
    // and "name." gives an empty one.
    size_t dot = path.rfind(u'.');
    if (dot == std::u16string_view::npos)
        return {};
    size_t separator = last_separator(path);
    if (separator != std::u16string_view::npos && separator > dot)
        return {};
    return std::u16string(path.substr(dot + 1));
}

std::u16string strip_extension(std::u16string_view path)
{
    size_t dot = path.rfind(u'.');
    size_t separator = last_separator(path);
    if (dot == std::u16string_view::npos || (separator != std::u16string_view::npos && separator > dot))
        return std::u16string(path);
    return std::u16string(path.substr(0, dot));
}

std::u16string file_name(std::u16string_view path)
{
    size_t separator = last_separator(path);
    if (separator == std::u16string_view::npos)
        return std::u16string(path);
    return std::u16string(path.substr(separator + 1));
}

std::u16string directory_part(std::u16string_view path)
{
    size_t separator = last_separator(path);
    if (separator == std::u16string_view::npos)
        return {};
    // The separator stays: "a\b\c.txt" gives "a\b\", and a name without a folder gives an empty
    // text.
    return std::u16string(path.substr(0, separator + 1));
}

std::u16string remove_trailing_separator(std::u16string_view path)
{
    if (!path.empty() && is_separator(path.back()))
        path.remove_suffix(1);
    return std::u16string(path);
}

// Only one trailing separator goes, so parent("a\b\") is "a\", and so is parent("a\\").
std::u16string parent(std::u16string_view path) { return directory_part(remove_trailing_separator(path)); }

std::u16string base_name(std::u16string_view path) { return strip_extension(file_name(path)); }

std::u16string join_path(std::u16string_view folder, std::u16string_view name)
{
    if (folder.empty())
        return std::u16string(name);
    return remove_trailing_separator(folder) + u"\\" + std::u16string(name);
}

bool paths_equal(std::u16string_view a, std::u16string_view b)
{
    // Both are expanded first, so "A/b/" and "a\B" compare equal once to_lower has folded both.
    std::u16string left = remove_trailing_separator(expand(a));
    std::u16string right = remove_trailing_separator(expand(b));
    to_lower(left);
    to_lower(right);
    return left == right;
}

bool path_starts_with(std::u16string_view prefix, std::u16string_view path)
{
    if (path.size() < prefix.size())
        return false;
    // The cut is by length alone and made before expansion, so "a\b" also starts "a\bc", and an
    // unexpanded macro in prefix decides by its length how much of path is compared.
    return paths_equal(prefix, path.substr(0, prefix.size()));
}

std::u16string root_of(std::u16string_view path)
{
    std::u16string expanded = expand(path);
    // The root keeps its separator: "C:\x\y" gives "C:\", "\home\me" gives "\", and a path with no
    // separator gives an empty text.
    size_t separator = expanded.find_first_of(u"\\/");
    if (separator == std::u16string::npos)
        return {};
    return expanded.substr(0, separator + 1);
}

namespace {

// A byte of a host name that is not part of valid UTF-8 travels as the
// private-use character U+F000 + byte (U+F080..U+F0FF), as a '\' travels
// as U+F05C.
constexpr char16_t host_byte_first = u'\uF080';
constexpr char16_t host_byte_last = u'\uF0FF';

bool is_host_byte(char16_t c) { return c >= host_byte_first && c <= host_byte_last; }

// The length of the UTF-8 sequence its lead byte announces.
size_t sequence_length(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    // Continuation bytes 0x80 to 0xBF and bytes that no UTF-8 sequence may start with give 0,
    // which the callers treat as a lone byte.
    return 0;
}

// The host name's text: valid UTF-8 decoded, every other byte as its
// private-use character.
std::u16string decode_host(std::string_view host)
{
    std::u16string text;
    text.reserve(host.size());
    for (size_t i = 0; i < host.size();) {
        const size_t length = sequence_length(static_cast<unsigned char>(host[i]));
        // A sequence cut off by the end, or failing is_valid_utf8, gives up only its first byte,
        // and the next byte is tried again as a lead: "caf" followed by byte 0xE9 decodes as "caf"
        // and U+F0E9.
        if (length != 0 && i + length <= host.size() && is_valid_utf8(host.substr(i, length))) {
            text += from_utf8(host.substr(i, length));
            i += length;
        } else {
            text.push_back(char16_t(0xF000 + static_cast<unsigned char>(host[i])));
            ++i;
        }
    }
    return text;
}

}

std::string host_path(std::u16string_view device_path)
{
    const std::u16string path = expand(device_path);
    std::string host;
    host.reserve(path.size());
    size_t run = 0; // start of the text not yet encoded
    // Each special character first encodes the waiting run before it as UTF-8 and then moves run
    // past itself, so it is never encoded as text; the final flush writes the tail.
    auto flush = [&](size_t end) {
        host += to_utf8(std::u16string_view(path).substr(run, end - run));
        run = end + 1;
    };
    // For example "\home\AC", U+F05C, "DC.mp3" becomes "/home/AC\DC.mp3", where the inner '\' is
    // an ordinary character on the host.
    for (size_t i = 0; i < path.size(); ++i) {
        const char16_t c = path[i];
        if (c == u'\\') {
            flush(i);
            host.push_back('/');
        } else if (c == host_backslash) {
            flush(i);
            host.push_back('\\');
        } else if (is_host_byte(c)) {
            flush(i);
            host.push_back(static_cast<char>(c - 0xF000));
        }
    }
    flush(path.size());
    return host;
}

std::u16string device_path(std::string_view host)
{
    std::u16string path = decode_host(host);
    // Each character is turned at most once, so a host '\' becomes U+F05C and is never taken for a
    // separator made from '/'; mapped bytes are never '/' or '\'.
    for (char16_t& c : path) {
        if (c == u'/')
            c = u'\\';
        else if (c == u'\\')
            c = host_backslash;
    }
    return path;
}

bool has_device_form(std::string_view host_name)
{
    // The name's own valid text must not hold the characters that stand
    // for host bytes: they would turn into other bytes on the way back.
    for (size_t i = 0; i < host_name.size();) {
        const size_t length = sequence_length(static_cast<unsigned char>(host_name[i]));
        if (length != 0 && i + length <= host_name.size() && is_valid_utf8(host_name.substr(i, length))) {
            const std::u16string c = from_utf8(host_name.substr(i, length));
            if (c.size() == 1 && (c[0] == host_backslash || is_host_byte(c[0])))
                return false;
            i += length;
        } else {
            ++i;
        }
    }
    return true;
}

std::u16string displayed_path(std::u16string_view path)
{
    std::u16string shown(path);
    for (char16_t& c : shown) {
        if (c == host_backslash) {
            c = u'\\';
        } else if (is_host_byte(c)) {
            // Read as the Windows-1252 text that old names mostly are;
            // a byte with no character there shows as U+FFFD.
            const char byte = static_cast<char>(c - 0xF000);
            const std::u16string read = to_wide(std::string_view(&byte, 1));
            // A byte that to_wide gives as more than one unit, or as one of U+0080 to U+009F,
            // shows as U+FFFD.
            c = read.size() == 1 && (read[0] < 0x80 || read[0] >= 0xA0) ? read[0] : u'\uFFFD';
        }
    }
    return shown;
}

}
