#ifndef LINK_FILE_PLATFORM_H
#define LINK_FILE_PLATFORM_H

#include <cstdio>
#include <string>

namespace dstar {

// Files opened by a name in UTF-8 (as dsvtdump takes its arguments), so that on
// Windows a name outside the ANSI code page opens its file too (through its wide
// name). One file for POSIX (file_platform_posix.cpp), one for Windows
// (file_platform_windows.cpp).

// std::fopen by a UTF-8 name; null when it fails (errno says why).
std::FILE* openUtf8File(const std::string& name, const char* mode);

// std::remove by a UTF-8 name; false when it fails (errno says why).
bool removeUtf8File(const std::string& name);
// Whether the name is that of a folder.
bool isFolder(const std::string& name);
// Whether the name is that of something that exists, and then whether it is a
// regular file (not a folder, a device or a pipe).
bool fileExists(const std::string& name, bool& regular);

// A descriptor for reading the file in binary, not inherited by programs this
// one starts; -1 when it cannot be opened. The caller closes it (::close).
int openForReading(const std::string& name);
// Whether the descriptor reads a regular file or a pipe (not a folder or a device).
bool isFileOrPipe(int descriptor);

} // namespace dstar

#endif
