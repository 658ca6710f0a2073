#include "testing/small_disk.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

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

// Whether the mount on path, the latest that /proc/self/mountinfo lists there,
// has peers in other namespaces (its optional field "shared:N"); false with a
// reason where the list cannot be read or does not have the path.
bool sharedMount(const std::string& path, bool& shared, std::string& failure)
{
    std::FILE* list = std::fopen("/proc/self/mountinfo", "r");
    if (list == nullptr) {
        failure = std::string("cannot read /proc/self/mountinfo: ") + std::strerror(errno);
        return false;
    }
    bool listed = false;
    char line[4096];
    while (std::fgets(line, sizeof line, list) != nullptr) {
        // ID PARENT MAJOR:MINOR ROOT MOUNT-POINT OPTIONS [OPTIONAL...] - TYPE ...
        std::vector<std::string> fields;
        for (char* field = std::strtok(line, " \n"); field != nullptr; field = std::strtok(nullptr, " \n"))
            fields.push_back(field);
        if (fields.size() < 6 || fields[4] != path)
            continue;
        listed = true;
        shared = false;
        for (size_t i = 6; i < fields.size() && fields[i] != "-"; ++i)
            shared = shared || fields[i].compare(0, 7, "shared:") == 0;
    }
    std::fclose(list);
    if (!listed)
        failure = "/proc/self/mountinfo does not list " + path;
    return listed;
}

} // namespace

SmallDisk::SmallDisk(size_t kiB) : isMounted(false), isBound(false)
{
    char pattern[] = "/tmp/dstar_disk_XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        failure = std::string("cannot make a folder: ") + std::strerror(errno);
        return;
    }
    folder = pattern;
    if (!ownMountNamespace(failure))
        return;
    // Nothing mounted here from now on may reach the host's namespace: every
    // mount is made private. In a chroot "/" is no mount point and cannot be:
    // the folder is then a mount point of its own, a bind of itself, which is
    // made private once it is known to have no peer in the host's namespace (a
    // peer's copy goes with it when it is unmounted while still a peer).
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        if (errno != EINVAL) {
            failure = std::string("cannot make the mounts private: ") + std::strerror(errno);
            return;
        }
        if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            failure = std::string("\"/\" is no mount point, and the folder cannot be made one: ") +
                std::strerror(errno);
            return;
        }
        isBound = true;
        bool shared = true;
        if (!sharedMount(folder, shared, failure) || shared) {
            if (shared && failure.empty())
                failure = "\"/\" is no mount point, and a mount under it is shared with the host's namespace";
            ::umount2(folder.c_str(), 0);
            isBound = false;
            return;
        }
        if (::mount("none", folder.c_str(), nullptr, MS_PRIVATE, nullptr) != 0) {
            failure = std::string("cannot make the folder's mount private: ") + std::strerror(errno);
            return;
        }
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
    if (isMounted)
        ::umount2(folder.c_str(), MNT_DETACH);
    if (isBound)
        ::umount2(folder.c_str(), MNT_DETACH);
    if (!folder.empty())
        ::rmdir(folder.c_str());
}

} // namespace dstar
