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
    // Told by its status, not by opening it: a file that may be written but not
    // read is there too, and a named pipe would hold an open for reading.
    bool regular = false;
    const bool existed = fileExists(fileName, regular);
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
