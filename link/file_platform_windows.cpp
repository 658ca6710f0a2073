#include "link/file_platform.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "link/windows_text.h"

namespace dstar {

std::FILE* openUtf8File(const std::string& name, const char* mode)
{
    return ::_wfopen(wideFromUtf8(name).c_str(), wideFromUtf8(mode).c_str());
}

bool removeUtf8File(const std::string& name)
{
    return ::_wremove(wideFromUtf8(name).c_str()) == 0;
}

bool isFolder(const std::string& name)
{
    struct _stat64 status;
    return ::_wstat64(wideFromUtf8(name).c_str(), &status) == 0 && (status.st_mode & _S_IFDIR);
}

bool fileExists(const std::string& name, bool& regular)
{
    struct _stat64 status;
    if (::_wstat64(wideFromUtf8(name).c_str(), &status) != 0)
        return false;
    regular = (status.st_mode & _S_IFREG) != 0;
    return true;
}

int openForReading(const std::string& name)
{
    return ::_wopen(wideFromUtf8(name).c_str(), _O_RDONLY | _O_BINARY);
}

bool isFileOrPipe(int descriptor)
{
    struct _stat64 status;
    return ::_fstat64(descriptor, &status) == 0 &&
        ((status.st_mode & _S_IFREG) || (status.st_mode & _S_IFIFO));
}

} // namespace dstar
