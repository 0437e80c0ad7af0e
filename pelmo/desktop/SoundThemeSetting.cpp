/*
 * Reads, writes and resets the desktop's sound theme key through GSettings, and reads the default
 * its schema ships. Every public function builds its own SoundSettings, which opens a settings
 * object only when both the schema and the key exist, and frees both on return. Writes and resets
 * first ask writable() whether a change can be made and kept beyond this process, then sync, so
 * the value has reached the backend before they return, and log the outcome. The define must come
 * before the GIO headers, as gsettingsbackend.h refuses to compile without it.
 */
#define G_SETTINGS_ENABLE_BACKEND
#include "pelmo/desktop/SoundThemeSetting.h"

#include "pelmo/system/Log.h"

#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include <cstring>

namespace pelmo {

namespace {

constexpr const char* schema_id = "org.gnome.desktop.sound";
constexpr const char* key = "theme-name";
// Returned by default_sound_theme when the schema is missing or its default is not a string.
constexpr const char* fallback_theme = "freedesktop";

// The schema and a settings object on it, released together.
class SoundSettings {
public:
    SoundSettings()
    {
        GSettingsSchemaSource* source = g_settings_schema_source_get_default();
        if (!source)
            return;
        // TRUE also searches the parent sources; checking the key before opening the settings
        // keeps later calls from naming a key the schema lacks, and a null m_settings means
        // NoSchema to every caller.
        m_schema = g_settings_schema_source_lookup(source, schema_id, TRUE);
        if (m_schema && g_settings_schema_has_key(m_schema, key))
            m_settings = g_settings_new_full(m_schema, nullptr, nullptr);
    }
    ~SoundSettings()
    {
        if (m_settings)
            g_object_unref(m_settings);
        if (m_schema)
            g_settings_schema_unref(m_schema);
    }
    SoundSettings(const SoundSettings&) = delete;
    SoundSettings& operator=(const SoundSettings&) = delete;

    GSettings* settings() const { return m_settings; }
    GSettingsSchema* schema() const { return m_schema; }

    // What a write would come to, before it is tried.
    SettingStatus writable() const
    {
        if (!m_settings)
            return SettingStatus::NoSchema;
        if (!g_settings_is_writable(m_settings, key))
            return SettingStatus::ReadOnly;
        // Without dconf GIO falls back to keeping settings in memory, for
        // this process only.
        GSettingsBackend* backend = g_settings_backend_get_default();
        // The backend is told apart by its GObject type name; the default backend comes with a
        // reference of its own, hence the unref.
        const bool in_memory = std::strcmp(G_OBJECT_TYPE_NAME(backend), "GMemorySettingsBackend") == 0;
        g_object_unref(backend);
        return in_memory ? SettingStatus::NotKept : SettingStatus::Done;
    }

private:
    GSettingsSchema* m_schema { nullptr };
    GSettings* m_settings { nullptr };
};

// Logs the step and status and passes the status through, so each return of write and reset is
// logged exactly once.
SettingStatus logged(const char* step, SettingStatus status)
{
    log() << u"SoundThemeSetting " << step << u" status=" << static_cast<int>(status) << u"\n";
    return status;
}

}

std::optional<std::string> read_sound_theme()
{
    SoundSettings sound;
    if (!sound.settings())
        return std::nullopt;
    gchar* name = g_settings_get_string(sound.settings(), key);
    // A null string is taken as an empty name, so nullopt only ever means the schema or key is
    // missing.
    std::string theme = name ? name : "";
    g_free(name);
    return theme;
}

SettingStatus write_sound_theme(std::string_view name)
{
    SoundSettings sound;
    const SettingStatus status = sound.writable();
    if (status != SettingStatus::Done)
        return logged("write", status);
    const std::string text(name);
    if (!g_settings_set_string(sound.settings(), key, text.c_str()))
        return logged("write", SettingStatus::ReadOnly);
    // Blocks until pending writes have reached the backend, so another process reading right after
    // sees the new theme.
    g_settings_sync();
    return logged("write", SettingStatus::Done);
}

SettingStatus reset_sound_theme()
{
    SoundSettings sound;
    const SettingStatus status = sound.writable();
    if (status != SettingStatus::Done)
        return logged("reset", status);
    g_settings_reset(sound.settings(), key);
    g_settings_sync();
    return logged("reset", SettingStatus::Done);
}

std::string default_sound_theme()
{
    SoundSettings sound;
    if (!sound.settings())
        return fallback_theme;
    // The default comes from the schema, not the backend, so a value set or locked by the user
    // does not change it.
    GSettingsSchemaKey* schema_key = g_settings_schema_get_key(sound.schema(), key);
    GVariant* value = g_settings_schema_key_get_default_value(schema_key);
    std::string theme = fallback_theme;
    if (value && g_variant_is_of_type(value, G_VARIANT_TYPE_STRING))
        theme = g_variant_get_string(value, nullptr);
    if (value)
        g_variant_unref(value);
    g_settings_schema_key_unref(schema_key);
    return theme;
}

}
