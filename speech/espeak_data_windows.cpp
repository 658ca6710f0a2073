// espeak-ng-data beside the program: its folder is passed to espeak-ng, which
// would otherwise look for another in an environment variable, the registry
// and a path of the build machine. Its files and sizes are those that the
// build copied beside the programs (espeak_data_files.inc, written by CMake).

#include "speech/espeak_data.h"

#include <windows.h>

#include <cstdint>

namespace dstar {

namespace {

struct DataFile {
    const char* name; // below espeak-ng-data, with '/'
    uint64_t size;
};

const DataFile DATA_FILES[] = {
#include "espeak_data_files.inc"
};

std::string utf8Of(const std::wstring& text)
{
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(size_t(length > 0 ? length : 0), '\0');
    if (length > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), &bytes[0], length, nullptr, nullptr);
    return bytes;
}

// The folder of this program's .exe, without a separator at its end.
std::wstring programFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, &path[0], DWORD(path.size()));
        if (length == 0)
            return L".";
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const size_t end = path.find_last_of(L"\\/");
    return end == std::wstring::npos ? L"." : path.substr(0, end);
}

std::wstring windowsPath(const char* name)
{
    std::wstring path;
    for (const char* c = name; *c != '\0'; ++c)
        path += *c == '/' ? L'\\' : wchar_t(*c);
    return path;
}

} // namespace

std::string espeakDataParent()
{
    return utf8Of(programFolder());
}

bool espeakDataIsWhole(std::string& reason)
{
    const std::wstring folder = programFolder() + L"\\espeak-ng-data";
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        reason = "espeak-ng has no data: there is no folder " + utf8Of(folder) +
            " (unpack the whole zip, the folder espeak-ng-data beside daplow.exe)";
        return false;
    }
    for (const DataFile& file : DATA_FILES) {
        const std::wstring path = folder + L"\\" + windowsPath(file.name);
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
            (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            reason = "espeak-ng's data is damaged: there is no file " + utf8Of(path) +
                " (unpack the folder espeak-ng-data of the zip again)";
            return false;
        }
        const uint64_t size = (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        if (size != file.size) {
            reason = "espeak-ng's data is damaged: " + utf8Of(path) + " holds " + std::to_string(size) +
                " bytes, not " + std::to_string(file.size) +
                " (unpack the folder espeak-ng-data of the zip again)";
            return false;
        }
    }
    return true;
}

} // namespace dstar
