/*
 * Mounts a tmpfs of limited size in steps: a folder, a mount namespace, private mounts, then the
 * tmpfs. The constructor stops at the first step that fails and leaves the reason in failure, and
 * the destructor undoes what was reached.
 */
#include "testing/small_disk.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace dstar {

namespace {

bool writeProcFile(const std::string& path, const std::string& text)
{
    const int handle = ::open(path.c_str(), O_WRONLY);
    if (handle < 0)
        return false;
    // The kernel wants an id map in a single write, so a short write is a failure.
    const bool written = ::write(handle, text.data(), text.size()) == ssize_t(text.size());
    ::close(handle);
    return written;
}

// A mount namespace of the process's own: as root, or else in a user namespace
// where the user is root of the namespace alone.
bool ownMountNamespace(std::string& failure)
{
    if (::unshare(CLONE_NEWNS) == 0)
        return true;
    // Saved before later calls overwrite errno.
    const int cause = errno;
    // Read before unshare, since in a new user namespace without a map these calls no longer give
    // the real ids.
    const uid_t user = ::getuid();
    const gid_t group = ::getgid();
    // Without root, gid_map can be written only after setgroups is denied. "0 1000 1" maps root
    // inside to user 1000 outside.
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 && writeProcFile("/proc/self/setgroups", "deny") &&
        writeProcFile("/proc/self/uid_map", "0 " + std::to_string(user) + " 1") &&
        writeProcFile("/proc/self/gid_map", "0 " + std::to_string(group) + " 1"))
        return true;
    failure = std::string("no mount namespace of its own: ") + std::strerror(cause);
    return false;
}

} // namespace

SmallDisk::SmallDisk(size_t kiB) : isMounted(false)
{
    char pattern[] = "/tmp/dstar_disk_XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        failure = std::string("cannot make a folder: ") + std::strerror(errno);
        return;
    }
    // Set before the steps that may fail, so that the destructor removes the folder in any case.
    folder = pattern;
    if (!ownMountNamespace(failure))
        return;
    // Nothing mounted here from now on reaches the host's namespace.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        failure = std::string("cannot make the mounts private: ") + std::strerror(errno);
        return;
    }
    const std::string options = "size=" + std::to_string(kiB) + "k,mode=0700";
    if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        failure = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
        return;
    }
    isMounted = true;
}

SmallDisk::~SmallDisk()
{
    // A mount point cannot be removed, so unmounting comes first; MNT_DETACH works even with files
    // still open.
    if (isMounted)
        ::umount2(folder.c_str(), MNT_DETACH);
    if (!folder.empty())
        ::rmdir(folder.c_str());
}

} // namespace dstar
