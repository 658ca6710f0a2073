// The argument decoder of Windows, which hands a program its arguments as UTF-16:
// they need no decoding, and the library opens files by their wide names, so
// that every name opens whatever the ANSI code page.
#include "link/argument_decoder.h"

#include "link/windows_text.h"

namespace dstar {

namespace {

std::vector<wxString> wideArguments()
{
    std::vector<wxString> arguments;
    for (const std::wstring& argument : wideCommandLine())
        arguments.emplace_back(argument);
    return arguments;
}

} // namespace

ArgumentDecoder::ArgumentDecoder(const wxString&)
    : readAsUtf8(wideArguments()), previousFileNameConverter(nullptr)
{
}

ArgumentDecoder::~ArgumentDecoder() = default;

wxString ArgumentDecoder::userCodeset()
{
    return wxString();
}

bool ArgumentDecoder::decode(const char* bytes, wxString& text)
{
    text = wxString(bytes, wxConvLibc);
    return true;
}

bool ArgumentDecoder::decodeArgument(char** argv, int index, wxString& text)
{
    if (index < 0 || size_t(index) >= readAsUtf8.size())
        return decode(argv[index], text);
    text = readAsUtf8[size_t(index)];
    return true;
}

void ArgumentDecoder::useForFileName(const wxString&)
{
}

} // namespace dstar
