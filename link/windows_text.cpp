/*
 * Fetches the command line as UTF-16 and converts text between UTF-16 and UTF-8 through the
 * Windows API. Each conversion calls the API twice, first for the length and then to fill a string
 * of that size.
 */
#include "link/windows_text.h"

#include <windows.h>

#include <shellapi.h>

namespace dstar {

std::vector<std::wstring> wideCommandLine()
{
    std::vector<std::wstring> arguments;
    int count = 0;
    wchar_t** words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    // Copies each word before the block is freed. Null, the sign of failure, leaves the list
    // empty.
    for (int i = 0; words != nullptr && i < count; ++i)
        arguments.emplace_back(words[i]);
    ::LocalFree(words);
    return arguments;
}

std::string utf8FromWide(const std::wstring& text)
{
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(size_t(length > 0 ? length : 0), '\0');
    // Zero means empty text or a failed conversion; both give an empty string.
    if (length > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), &bytes[0], length, nullptr, nullptr);
    return bytes;
}

std::wstring wideFromUtf8(const std::string& text)
{
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(size_t(length > 0 ? length : 0), L'\0');
    if (length > 0)
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), &wide[0], length);
    return wide;
}

} // namespace dstar
