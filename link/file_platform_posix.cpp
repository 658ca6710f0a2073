#include "link/file_platform.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dstar {

std::FILE* openUtf8File(const std::string& name, const char* mode)
{
    return std::fopen(name.c_str(), mode);
}

bool removeUtf8File(const std::string& name)
{
    return std::remove(name.c_str()) == 0;
}

bool isFolder(const std::string& name)
{
    struct stat status;
    return ::stat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool fileExists(const std::string& name, bool& regular)
{
    struct stat status;
    // stat follows symbolic links, so a dangling link counts as missing; regular is then left as
    // it was.
    if (::stat(name.c_str(), &status) != 0)
        return false;
    regular = S_ISREG(status.st_mode);
    return true;
}

int descriptorOf(std::FILE* file)
{
    return ::fileno(file);
}

ReadWait waitToRead(int descriptor, int timeoutMs)
{
    pollfd watched = {descriptor, POLLIN, 0};
    const int ready = ::poll(&watched, 1, timeoutMs);
    if (ready < 0)
        return errno == EINTR ? ReadWait::INTERRUPTED : ReadWait::READY; // the read says what is wrong
    // A pipe whose writing end is closed also makes poll return 1, so its end counts as READY, not
    // LATE.
    return ready == 0 ? ReadWait::LATE : ReadWait::READY;
}

long readDescriptor(int descriptor, void* buffer, size_t length)
{
    return long(::read(descriptor, buffer, length));
}

int openForReading(const std::string& name)
{
    return ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
}

std::FILE* openWithoutWaitingForAWriter(const wxString& name)
{
    // Opened without blocking, then made to block again: a read that finds no
    // writer yet waits in poll, which tells a pipe that no writer has opened
    // from one whose writer has closed it.
    const int descriptor = ::open(name.fn_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    const int flags = ::fcntl(descriptor, F_GETFL);
    std::FILE* file = nullptr;
    if (flags >= 0 && ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == 0)
        file = ::fdopen(descriptor, "rb");
    if (file == nullptr) {
        const int error = errno;
        ::close(descriptor);
        errno = error;
    }
    return file;
}

bool isFileOrPipe(int descriptor)
{
    struct stat status;
    return ::fstat(descriptor, &status) == 0 && (S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode));
}

} // namespace dstar
