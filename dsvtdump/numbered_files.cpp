#include "dsvtdump/numbered_files.h"

#include <cerrno>
#include <cstring>

#include "dsvtdump/writable_file.h"
#include "link/file_platform.h"

namespace dstar {

std::string numberedFileName(const std::string& fileName, unsigned long n)
{
    if (n <= 1)
        return fileName;
    const size_t slash = fileName.rfind('/');
    size_t dot = fileName.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1 ||
        dot == 0)
        dot = fileName.size();
    return fileName.substr(0, dot) + "-" + std::to_string(n) + fileName.substr(dot);
}

NumberedFiles::NumberedFiles(const std::string& fileName, bool inMemory)
    : base(fileName), toMemory(inMemory), count(0)
{
}

void NumberedFiles::name(NumberedFile& file)
{
    if (file.name.empty())
        file.name = numberedFileName(base, ++count);
}

bool NumberedFiles::change(NumberedFile& file, const FileChange& change, std::string& error)
{
    name(file);
    std::string reason;
    bool changed = true;
    if (toMemory) {
        changed = change.inMemory(memory[file.name], reason);
    } else {
        std::FILE* opened = openUtf8File(file.name, change.mode);
        if (opened == nullptr) {
            error = writeFailure(file.name, std::strerror(errno));
            return false;
        }
        errno = 0;
        changed = change.onDisk(opened, reason);
        const int cause = errno;
        if (std::fclose(opened) != 0 && changed) {
            changed = false;
            reason = std::strerror(errno);
        } else if (!changed && reason.empty()) {
            reason = std::strerror(cause);
        }
    }
    if (!changed) {
        error = writeFailure(file.name, reason);
        return false;
    }
    file.made = true;
    return true;
}

bool NumberedFiles::discard(NumberedFile& file, std::string& error)
{
    const bool made = file.made;
    file.made = false;
    return !made || discard(file.name, error);
}

bool NumberedFiles::discard(const std::string& fileName, std::string& error)
{
    if (toMemory) {
        memory.erase(fileName);
        return true;
    }
    if (removeUtf8File(fileName) || errno == ENOENT)
        return true;
    error = "unable to remove the file \"" + fileName + "\": " + std::strerror(errno);
    return false;
}

} // namespace dstar
