// The user's own folders for Tonaro as the XDG base directory rules name
// them: the variable when it holds an absolute path, else the folder under
// the home folder.

#include "pelmo/system/UserFolders.h"
#include "pelmo/system/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace {

// Sets or removes an environment variable for one scope.
class Variable {
public:
    // Saves the variable's current value before changing it, so the destructor can put it back. A
    // nullopt value unsets the variable, while an empty string sets it to "".
    Variable(const char* name, std::optional<std::string> value)
        : m_name(name)
    {
        // getenv's pointer can be invalidated by a later setenv, so the old value is copied into a
        // std::string.
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    // Restores the saved value, or unsets the variable if it had none. Each case's variables are
    // therefore back to their earlier state before the next case runs.
    ~Variable()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object. String literals do.
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(UserFolders, FollowTheXdgRules)
{
    // A nullopt field leaves the variable unset. An empty string sets it with an empty value, and
    // that must fall back just like an unset one.
    struct Case {
        const char* name;
        std::optional<std::string> home, config, data;
        std::string expected_config, expected_data;
    } cases[] = {
        { "both set", "/h", "/c", "/d", "/c/tonaro", "/d/tonaro" },
        { "trailing slashes", "/h", "/c///", "/d/", "/c/tonaro", "/d/tonaro" },
        { "unset", "/h", std::nullopt, std::nullopt, "/h/.config/tonaro", "/h/.local/share/tonaro" },
        { "empty", "/h", "", "", "/h/.config/tonaro", "/h/.local/share/tonaro" },
        { "relative paths do not count", "/h", "cfg", "./data", "/h/.config/tonaro",
            "/h/.local/share/tonaro" },
        { "the root itself", "/h", "/", "/", "/tonaro", "/tonaro" },
        { "names with blanks and backslashes", "/h", "/my config", "/a\\b", "/my config/tonaro",
            "/a\\b/tonaro" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three variables are set before either folder is asked for, and they are restored in
        // reverse order at the end of the iteration.
        Variable home("HOME", c.home), config("XDG_CONFIG_HOME", c.config), data("XDG_DATA_HOME", c.data);
        EXPECT_EQ(pelmo::host_path(pelmo::user_config_folder()), c.expected_config);
        EXPECT_EQ(pelmo::host_path(pelmo::user_data_folder()), c.expected_data);
    }
}

TEST(UserFolders, WithoutHomeTheAccountsHomeFolder)
{
    // With HOME unset, the expected folder comes from the password database entry for the real
    // user id. The ASSERT stops the test when there is no such entry.
    const passwd* account = getpwuid(getuid());
    ASSERT_NE(account, nullptr);
    Variable home("HOME", std::nullopt), config("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(pelmo::host_path(pelmo::user_config_folder()),
        std::string(account->pw_dir) + "/.config/tonaro");
}

}
