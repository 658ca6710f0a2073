#ifndef LINK_WINDOWS_TEXT_H
#define LINK_WINDOWS_TEXT_H

// Windows only: the command line as Windows hands it over (UTF-16), and file names
// in UTF-8 turned back into the wide names that open them, so that a name outside
// the ANSI code page still opens its file.

#include <string>
#include <vector>

namespace dstar {

// Every argument of this process, the program's name first, as UTF-16.
std::vector<std::wstring> wideCommandLine();
std::string utf8FromWide(const std::wstring& text);
std::wstring wideFromUtf8(const std::string& text);

} // namespace dstar

#endif
