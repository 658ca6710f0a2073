#ifndef LINK_FILE_PLATFORM_H
#define LINK_FILE_PLATFORM_H

#include <cstddef>
#include <cstdio>
#include <string>

#include <wx/string.h>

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

// The descriptor under an open file, for reads that bypass its buffer.
int descriptorOf(std::FILE* file);
// What a wait for bytes to read came to.
enum class ReadWait {
    READY,       // bytes, the end or an error are there to read
    LATE,        // none came within the time
    INTERRUPTED, // a signal (on Windows a stop signal noted) cut the wait short
};
// Waits at most timeoutMs for the descriptor to have something to read. A
// regular file always has; a pipe may not yet.
ReadWait waitToRead(int descriptor, int timeoutMs);
// read(2) of up to length bytes: how many, 0 at the end, -1 on failure (errno).
long readDescriptor(int descriptor, void* buffer, size_t length);

// A descriptor for reading the file in binary, not inherited by programs this
// one starts; -1 when it cannot be opened. The caller closes it (::close).
int openForReading(const std::string& name);
// std::fopen(name, "rb") of a name as wxWidgets gives it to the system, without
// waiting for a writer where it names a pipe (POSIX's open of a named pipe waits
// until one opens it, for ever if none does): a read of the pipe then waits for
// the writer's bytes in waitToRead, within a time. Null when it cannot be opened
// (errno says why).
std::FILE* openWithoutWaitingForAWriter(const wxString& name);
// Whether the descriptor reads a regular file or a pipe (not a folder or a device).
bool isFileOrPipe(int descriptor);

} // namespace dstar

#endif
