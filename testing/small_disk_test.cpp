#include "testing/small_disk.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testing/scratch_folder.h"

namespace dstar {

namespace {

// What a child that made a small disk found, as its exit status.
enum Outcome { FILLED = 0, NOT_MOUNTED = 2, NEVER_FULL = 3, NO_SETTING = 4 };

// Tells why, through the pipe, and gives the outcome.
int said(int reasons, int outcome, const std::string& reason)
{
    const ssize_t written = ::write(reasons, reason.data(), reason.size());
    (void)written;
    return outcome;
}

// In a forked child: a small disk made, in the chroot of root where root is not
// empty, and written until it is full. For the chroot the child takes a mount
// namespace of its own, whose mounts it makes private, so that the proc it
// mounts there stays in it. Why a disk could not be had, or the chroot could not
// be made, goes to the pipe.
int fillASmallDisk(const std::string& root, int reasons)
{
    if (!root.empty()) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return said(reasons, NO_SETTING,
                        std::string("no mount namespace of its own for the chroot: ") + std::strerror(errno));
        if (::mkdir((root + "/tmp").c_str(), 01777) != 0 || ::chmod((root + "/tmp").c_str(), 01777) != 0 ||
            ::mkdir((root + "/proc").c_str(), 0555) != 0 ||
            ::mount("proc", (root + "/proc").c_str(), "proc", 0, nullptr) != 0)
            return said(reasons, NO_SETTING,
                        std::string("no /tmp and /proc in the chroot: ") + std::strerror(errno));
        if (::chroot(root.c_str()) != 0 || ::chdir("/") != 0)
            return said(reasons, NO_SETTING, std::string("no chroot: ") + std::strerror(errno));
    }
    const SmallDisk disk(16);
    if (!disk.mounted())
        return said(reasons, NOT_MOUNTED, disk.reason());
    const int file = ::open((disk.path() + "/fill").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (file < 0)
        return said(reasons, NEVER_FULL, std::string("cannot make a file on it: ") + std::strerror(errno));
    const std::string block(4096, 'x');
    std::string failure = "64 blocks of 4 KiB fit on a disk of 16 KiB";
    for (int i = 0; i < 64; ++i) {
        if (::write(file, block.data(), block.size()) < 0) {
            failure = errno == ENOSPC ? "" : std::strerror(errno);
            break;
        }
    }
    ::close(file);
    return failure.empty() ? FILLED : said(reasons, NEVER_FULL, failure);
}

} // namespace

// A chroot's "/" is a folder of another mount, not a mount point, so its
// mounts cannot be made private as a whole: the disk is mounted there all the
// same, and fills.
TEST(SmallDisk, FillsOnThisMachinesRootAndInAChrootWhoseRootIsNoMountPoint)
{
    struct Row {
        const char* name;
        bool chroot;
    };
    const Row rows[] = {{"this machine's root", false}, {"a chroot", true}};
    for (const Row& row : rows) {
        const ScratchFolder root;
        int reasons[2];
        ASSERT_EQ(::pipe(reasons), 0) << row.name;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0) << row.name;
        if (child == 0) {
            ::close(reasons[0]);
            ::_exit(fillASmallDisk(row.chroot ? root.path : "", reasons[1]));
        }
        ::close(reasons[1]);
        std::string reason;
        char piece[256];
        for (ssize_t got; (got = ::read(reasons[0], piece, sizeof piece)) > 0;)
            reason.append(piece, size_t(got));
        ::close(reasons[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child) << row.name;
        ASSERT_TRUE(WIFEXITED(status)) << row.name << ": " << status;
        if (WEXITSTATUS(status) == NO_SETTING)
            GTEST_SKIP() << row.name << ": " << reason;
        // Without the right to mount, no disk anywhere: the tests that need one skip.
        if (WEXITSTATUS(status) == NOT_MOUNTED && !row.chroot)
            GTEST_SKIP() << row.name << ": " << reason;
        EXPECT_EQ(WEXITSTATUS(status), FILLED) << row.name << ": " << reason;
    }
}

} // namespace dstar
