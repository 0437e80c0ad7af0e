/*
 * Checks that Descriptor closes the descriptor it owns exactly once across reset,
 * move-construction, move-assignment and self-move, that release hands the number back still open,
 * and that make_pipe yields two connected ends that are close-on-exec and non-blocking. Each case
 * opens fresh /dev/null descriptors and afterwards probes them with fcntl, so an owner that closes
 * too early, too late or twice shows up as a wrong open state.
 */
#include "pelmo/system/Descriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace pelmo;

namespace {

// A negative number is rejected before the call; fcntl(F_GETFD) fails with EBADF on a number that
// is not open, which is how a close by the owner is detected.
bool is_open_fd(int fd) { return fd >= 0 && fcntl(fd, F_GETFD) != -1; }

// O_CLOEXEC keeps these descriptors from being inherited across an exec.
int open_null() { return open("/dev/null", O_RDONLY | O_CLOEXEC); }

}

TEST(Descriptor, ClosesWhatItOwnsExactlyOnceWhereverOwnershipGoes)
{
    // Which of the two descriptors the owner should hold after the act: Nothing means get()
    // returns -1.
    enum Holds { Nothing, First, Other };
    struct Case {
        const char* name;
        void (*act)(Descriptor& owner, int other); // `other` is open and not owned
        Holds holds; // what the owner holds afterwards
        bool other_closed; // the act closed `other` (through an owner of it)
    };
    const Case cases[] = {
        { "reset to nothing", [](Descriptor& owner, int) { owner.reset(); }, Nothing, false },
        { "reset to another", [](Descriptor& owner, int other) { owner.reset(other); }, Other, false },
        { "reset to the one it holds", [](Descriptor& owner, int) { owner.reset(owner.get()); }, First,
            false },
        { "moved to an owner that is gone",
            [](Descriptor& owner, int) { Descriptor taker(std::move(owner)); }, Nothing, false },
        { "moved onto an owner of another and back",
            [](Descriptor& owner, int other) {
                // `second` owns `other`; assigning `owner` into it must close `other` (hence
                // other_closed), and moving back leaves `owner` holding `first` again.
                Descriptor second(other);
                second = std::move(owner);
                owner = std::move(second);
            },
            First, true },
        { "moved onto itself",
            [](Descriptor& owner, int) {
                // Self-move goes through a reference; the case expects `first` to stay held and
                // open.
                Descriptor& same = owner;
                owner = std::move(same);
            },
            First, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened anew for each case because earlier cases leave these numbers closed.
        const int first = open_null();
        const int other = open_null();
        ASSERT_TRUE(is_open_fd(first) && is_open_fd(other));
        {
            Descriptor owner(first);
            c.act(owner, other);
            EXPECT_EQ(owner.get(), c.holds == First ? first : c.holds == Other ? other : -1);
            EXPECT_EQ(is_open_fd(first), c.holds == First);
            EXPECT_EQ(is_open_fd(other), !c.other_closed);
        }
        // What the owner held when it went is closed with it; nothing else is.
        EXPECT_FALSE(is_open_fd(first));
        // When the owner held `other` at scope end, or the act closed it, it must be closed now;
        // otherwise the test closes it itself, and close returning 0 proves it was still open.
        if (c.holds == Other || c.other_closed) {
            EXPECT_FALSE(is_open_fd(other));
        } else {
            EXPECT_EQ(close(other), 0);
        }
    }
}

TEST(Descriptor, ReleaseGivesTheDescriptorUpOpen)
{
    Descriptor owner(open_null());
    const int fd = owner.release();
    EXPECT_FALSE(owner.is_open());
    EXPECT_EQ(owner.get(), -1);
    EXPECT_TRUE(is_open_fd(fd));
    close(fd);
    // A negative number is taken as holding nothing.
    Descriptor none(-5);
    EXPECT_FALSE(none.is_open());
}

TEST(Descriptor, APipesEndsAreCloseOnExecNonBlockingAndConnected)
{
    Pipe pipe = make_pipe();
    ASSERT_TRUE(pipe.is_open());
    for (int fd : { pipe.read.get(), pipe.write.get() }) {
        EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
        EXPECT_TRUE(fcntl(fd, F_GETFL) & O_NONBLOCK);
    }
    char byte = 0;
    // On an empty non-blocking pipe the read returns -1 with EAGAIN at once instead of waiting for
    // data.
    EXPECT_EQ(read(pipe.read.get(), &byte, 1), -1);
    EXPECT_EQ(errno, EAGAIN);
    ASSERT_EQ(write(pipe.write.get(), "x", 1), 1);
    EXPECT_EQ(read(pipe.read.get(), &byte, 1), 1);
    EXPECT_EQ(byte, 'x');
}
