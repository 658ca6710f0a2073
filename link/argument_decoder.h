#ifndef LINK_ARGUMENT_DECODER_H
#define LINK_ARGUMENT_DECODER_H

#include <memory>
#include <vector>

#include <wx/strconv.h>
#include <wx/string.h>

namespace dstar {

// Turns the bytes of command-line arguments into text as their user typed them: by
// the character set of the user's locale, or by UTF-8 where the locale names none
// (the C locale that cron and systemd give their jobs) or where the bytes are not
// valid in it. decode is false for bytes that are text in neither: the library
// would silently make an empty string of them.
class ArgumentDecoder {
public:
    // codeset: the locale's character set as the C library names it ("UTF-8",
    // "ISO-8859-1", "ANSI_X3.4-1968" for the C locale).
    explicit ArgumentDecoder(const wxString& codeset);
    ~ArgumentDecoder();
    ArgumentDecoder(const ArgumentDecoder&) = delete;
    ArgumentDecoder& operator=(const ArgumentDecoder&) = delete;

    // The name of the character set of the user's locale. The program itself
    // stays in the C locale, so that upper case and the like do not change with
    // the user's language (a Turkish locale would turn "i" into a dotted capital).
    static wxString userCodeset();

    bool decode(const char* bytes, wxString& text);
    // Argument index of main's argv as text. On Windows it is taken from the
    // command line as Windows hands it over (UTF-16), with no decoding.
    bool decodeArgument(char** argv, int index, wxString& text);

    // From now until this decoder is destroyed, the library turns file names back
    // into bytes the way this decoder read the argument that holds name (alone or
    // joined to its option), so that the name opens the file it named.
    void useForFileName(const wxString& name);

private:
    std::unique_ptr<wxCSConv> localeConverter; // none where UTF-8 alone reads the locale's set
    std::vector<wxString> readAsUtf8;          // arguments not valid in the locale's set (on
                                               // Windows: every argument, from UTF-16)
    wxMBConv* previousFileNameConverter;
};

} // namespace dstar

#endif
