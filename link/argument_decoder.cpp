#include "link/argument_decoder.h"

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <langinfo.h>
#include <string>

namespace dstar {

namespace {

// Character sets that UTF-8 decodes as well as the set itself: ASCII (what the
// C locale names) and UTF-8.
bool isCoveredByUtf8(const wxString& codeset)
{
    static const char* const NAMES[] = {"ANSI_X3.4-1968", "ASCII", "US-ASCII", "646", "UTF-8", "UTF8"};
    for (const char* name : NAMES) {
        if (codeset.IsSameAs(name, false))
            return true;
    }
    return codeset.IsEmpty();
}

bool isUnicodeScalar(wchar_t c)
{
    const uint32_t code = static_cast<uint32_t>(c);
    return code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

// Decodes bytes with one converter. The text is taken only when it holds nothing
// but Unicode characters and turns back into the very same bytes: a converter
// that loses its way (some do in character sets with shift states) or a name that
// would not open the file it named is not accepted.
bool convert(const wxMBConv& converter, const char* bytes, size_t length, wxString& text)
{
    size_t wideLength = 0;
    const wxWCharBuffer wide = converter.cMB2WC(bytes, length, &wideLength);
    if (wide.data() == nullptr || !std::all_of(wide.data(), wide.data() + wideLength, isUnicodeScalar))
        return false;
    size_t backLength = 0;
    const wxCharBuffer back = converter.cWC2MB(wide.data(), wideLength, &backLength);
    if (back.data() == nullptr || backLength != length || std::memcmp(back.data(), bytes, length) != 0)
        return false;
    text = wxString(wide.data(), wideLength);
    return true;
}

} // namespace

ArgumentDecoder::ArgumentDecoder(const wxString& codeset) : previousFileNameConverter(nullptr)
{
    if (!isCoveredByUtf8(codeset))
        localeConverter = std::make_unique<wxCSConv>(codeset);
    if (localeConverter && !localeConverter->IsOk())
        localeConverter.reset(); // a set the library does not know: UTF-8 alone
}

ArgumentDecoder::~ArgumentDecoder()
{
    if (previousFileNameConverter != nullptr)
        wxConvFileName = previousFileNameConverter;
}

wxString ArgumentDecoder::userCodeset()
{
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_CTYPE, "");
    const wxString codeset(nl_langinfo(CODESET), wxConvUTF8);
    std::setlocale(LC_CTYPE, previous.c_str());
    return codeset;
}

bool ArgumentDecoder::decode(const char* bytes, wxString& text)
{
    const size_t length = std::strlen(bytes);
    if (length == 0) {
        text.clear();
        return true;
    }
    if (localeConverter && convert(*localeConverter, bytes, length, text))
        return true;
    if (!convert(wxConvUTF8, bytes, length, text))
        return false;
    if (localeConverter)
        readAsUtf8.push_back(text);
    return true;
}

bool ArgumentDecoder::decodeArgument(char** argv, int index, wxString& text)
{
    return decode(argv[index], text);
}

void ArgumentDecoder::useForFileName(const wxString& name)
{
    if (previousFileNameConverter == nullptr)
        previousFileNameConverter = wxConvFileName;
    // The name is an argument, or the end of one when joined to its option.
    const auto holdsName = [&name](const wxString& argument) { return argument.EndsWith(name); };
    const bool readInLocaleSet =
        localeConverter && std::none_of(readAsUtf8.begin(), readAsUtf8.end(), holdsName);
    if (readInLocaleSet)
        wxConvFileName = localeConverter.get();
    else
        wxConvFileName = &wxConvUTF8;
}

} // namespace dstar
