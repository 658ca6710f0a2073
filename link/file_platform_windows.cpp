#include "link/file_platform.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include "link/stop_signals.h"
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
    // On failure regular keeps the caller's old value, so it means something only after true.
    if (::_wstat64(wideFromUtf8(name).c_str(), &status) != 0)
        return false;
    regular = (status.st_mode & _S_IFREG) != 0;
    return true;
}

int descriptorOf(std::FILE* file)
{
    return ::_fileno(file);
}

ReadWait waitToRead(int descriptor, int timeoutMs)
{
    // Only a pipe can keep a reader waiting; it is looked at every few
    // milliseconds, as Windows has no wait for a pipe's bytes.
    const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
    if (handle == INVALID_HANDLE_VALUE || ::GetFileType(handle) != FILE_TYPE_PIPE)
        return ReadWait::READY;
    // A negative timeout counts as 0, which still gives one look at the pipe before LATE.
    const ULONGLONG end = ::GetTickCount64() + ULONGLONG(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        DWORD available = 0;
        // Peeking comes before the stop signal and the deadline, so bytes already waiting win over
        // both.
        if (!::PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) || available > 0)
            return ReadWait::READY; // bytes, or an end or error that the read will say
        if (caughtStopSignal() != 0)
            return ReadWait::INTERRUPTED;
        if (::GetTickCount64() >= end)
            return ReadWait::LATE;
        ::Sleep(5);
    }
}

long readDescriptor(int descriptor, void* buffer, size_t length)
{
    // _read takes a 32-bit count and rejects one above INT_MAX, so a longer request is cut and the
    // caller gets fewer bytes than it asked for.
    return long(::_read(descriptor, buffer, unsigned(length < 0x7FFFFFFF ? length : 0x7FFFFFFF)));
}

int openForReading(const std::string& name)
{
    // Without _O_BINARY the runtime would turn CR LF into LF and take Ctrl-Z as the end.
    return ::_wopen(wideFromUtf8(name).c_str(), _O_RDONLY | _O_BINARY);
}

std::FILE* openWithoutWaitingForAWriter(const wxString& name)
{
    // Windows opens a pipe without waiting for its writer.
    return ::_wfopen(name.wc_str(), L"rb");
}

bool isFileOrPipe(int descriptor)
{
    struct _stat64 status;
    return ::_fstat64(descriptor, &status) == 0 &&
        ((status.st_mode & _S_IFREG) || (status.st_mode & _S_IFIFO));
}

} // namespace dstar
