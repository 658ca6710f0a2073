#include "dsvtdump/writable_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "link/file_platform.h"

namespace dstar {

std::string writeFailure(const std::string& fileName, const std::string& reason)
{
    return "unable to write the file \"" + fileName + "\": " + reason;
}

bool checkWritableFile(const std::string& fileName, std::string& error)
{
    bool existed = false;
    if (!fileName.empty() && !isFolder(fileName)) {
        std::FILE* file = openUtf8File(fileName, "rb");
        existed = file != nullptr;
        if (file != nullptr)
            std::fclose(file);
    }
    // Opened as a write would open it, for the system's own words; neither an
    // empty name nor a folder is ever made a file.
    std::FILE* file = openUtf8File(fileName, "ab");
    if (file == nullptr) {
        error = writeFailure(fileName, std::strerror(errno));
        return false;
    }
    std::fclose(file);
    if (!existed)
        removeUtf8File(fileName);
    return true;
}

} // namespace dstar
