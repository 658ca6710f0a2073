#ifndef TESTING_SMALL_DISK_H
#define TESTING_SMALL_DISK_H

#include <cstddef>
#include <string>

namespace dstar {

// A disk that fills: a tmpfs of a few KiB mounted on a folder of its own, in a
// mount namespace that the test process takes for itself (the host's mounts are
// untouched, and the programs the test starts see it too), in a chroot too.
// Needs the right to mount (root, or a user namespace of one's own); mounted()
// says whether it could be had, and why not. Unmounted and removed at
// destruction.
class SmallDisk {
public:
    explicit SmallDisk(size_t kiB);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return isMounted; }
    const std::string& reason() const { return failure; }
    const std::string& path() const { return folder; }

private:
    std::string folder;
    bool isMounted;
    bool isBound; // the folder a mount point of its own, under a "/" that is none
    std::string failure;
};

} // namespace dstar

#endif
