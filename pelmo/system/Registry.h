#pragma once
// The registry: typed values under key paths "ROOT\sub\key", kept in a text
// file (registry.ini in $XDG_CONFIG_HOME/tonaro; TONARO_REGISTRY names
// another). Roots: HKEY_CLASSES_ROOT, HKEY_LOCAL_MACHINE, HKEY_USERS,
// HKEY_CURRENT_USER. Key and value names compare case-insensitively.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pelmo {

// Only a 32-bit number answers; a value of another type fails.
std::optional<uint32_t> read_dword(std::u16string_view key_path, std::u16string_view value_name);
std::optional<std::u16string> read_string(std::u16string_view key_path, std::u16string_view value_name);
bool write_string(std::u16string_view key_path, std::u16string_view value_name, std::u16string_view text);
bool write_dword(std::u16string_view key_path, std::u16string_view value_name, uint32_t value);
bool is_phone_call_active();

// The host path of the registry file in use.
std::string registry_file_path();

}
