#pragma once
// A folder nobody may write to, root included (as root through the
// immutable flag, which even root's writes respect), and back.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tonaro::testing {

inline void set_unwritable(const std::filesystem::path& folder, bool unwritable)
{
    if (geteuid() == 0) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(fd, 0);
        int flags = 0;
        ASSERT_EQ(ioctl(fd, FS_IOC_GETFLAGS, &flags), 0);
        flags = unwritable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        EXPECT_EQ(ioctl(fd, FS_IOC_SETFLAGS, &flags), 0);
        ::close(fd);
    } else {
        std::filesystem::permissions(folder,
            unwritable ? std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec
                       : std::filesystem::perms::owner_all);
    }
}

}
