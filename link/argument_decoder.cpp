#include "link/argument_decoder.h"

#include <algorithm>
#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <string>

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

bool convert(const wxMBConv& converter, const char* bytes, size_t length, wxString& text)
{
    size_t wideLength = 0;
    const wxWCharBuffer wide = converter.cMB2WC(bytes, length, &wideLength);
    if (wide.data() == nullptr)
        return false;
    text = wxString(wide.data(), wideLength);
    return true;
}

} // namespace

ArgumentDecoder::ArgumentDecoder(const wxString& codeset) : previousFileNameConverter(nullptr)
{
    if (!isCoveredByUtf8(codeset))
        localeConverter = std::make_unique<wxCSConv>(codeset);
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
    const bool hasLocaleSet = localeConverter && localeConverter->IsOk();
    if (hasLocaleSet && convert(*localeConverter, bytes, length, text))
        return true;
    if (!convert(wxConvUTF8, bytes, length, text))
        return false;
    if (hasLocaleSet)
        readAsUtf8.push_back(text);
    return true;
}

void ArgumentDecoder::useForFileName(const wxString& name)
{
    if (previousFileNameConverter == nullptr)
        previousFileNameConverter = wxConvFileName;
    const bool readInLocaleSet = localeConverter && localeConverter->IsOk() &&
        std::find(readAsUtf8.begin(), readAsUtf8.end(), name) == readAsUtf8.end();
    if (readInLocaleSet)
        wxConvFileName = localeConverter.get();
    else
        wxConvFileName = &wxConvUTF8;
}
