/*
 * Checks how argument bytes become text and how a file name turns back into its bytes. The tests
 * name the character set themselves instead of asking for the user's locale. Each row gets a fresh
 * decoder, because a decoder remembers which arguments it read as UTF-8 and holds the library's
 * file name converter until it is destroyed.
 */
#include "link/argument_decoder.h"

#include <gtest/gtest.h>

#include "testing/bytes.h"

namespace dstar {

namespace {

// The low 8 bits of each character, which is what reaches the wire.
std::string lowBytes(const wxString& text)
{
    Bytes bytes;
    for (wxUniChar c : text)
        bytes.push_back(static_cast<uint8_t>(c.GetValue() & 0xFF));
    return hexText(bytes);
}

// The same word twice: U+00E9 is C3 A9 in UTF-8 and the single byte E9 in Latin-1.
const char UTF8_HELLO[] = "h\xC3\xA9llo";
const char LATIN1_HELLO[] = "h\xE9llo";

TEST(ArgumentDecoder, ReadsArgumentsAsTheUserTypedThem)
{
    struct Row {
        const char* name;
        const char* codeset;
        const char* bytes;
        bool valid;
        const char* wire; // the low 8 bits of each character decoded
    };
    // The locale's set is tried first, so in Latin-1 the bytes C3 A9 stay two characters. D2 92 is
    // not valid in ISO-8859-7, so UTF-8 reads it as U+0492, of which lowBytes shows 92.
    const Row rows[] = {
        {"UTF-8 in a UTF-8 locale", "UTF-8", UTF8_HELLO, true, "68 E9 6C 6C 6F"},
        {"UTF-8 in the C locale", "ANSI_X3.4-1968", UTF8_HELLO, true, "68 E9 6C 6C 6F"},
        {"Latin-1 in a Latin-1 locale", "ISO-8859-1", LATIN1_HELLO, true, "68 E9 6C 6C 6F"},
        {"UTF-8 bytes in a Latin-1 locale", "ISO-8859-1", UTF8_HELLO, true, "68 C3 A9 6C 6C 6F"},
        {"ASCII in the C locale", "ANSI_X3.4-1968", "N0CALL_B", true, "4E 30 43 41 4C 4C 5F 42"},
        {"UTF-8 bytes not valid in a Greek locale", "ISO-8859-7", "\xD2\x92", true, "92"},
        {"empty", "UTF-8", "", true, ""},
        {"Latin-1 in a UTF-8 locale", "UTF-8", LATIN1_HELLO, false, ""},
        {"Latin-1 in the C locale", "ANSI_X3.4-1968", LATIN1_HELLO, false, ""},
        {"cut UTF-8 sequence", "UTF-8", "ab\xC3", false, ""},
        {"UTF-8 of a surrogate", "UTF-8", "a\xED\xA0\x80", false, ""},
        {"UTF-8 beyond U+10FFFF", "UTF-8", "a\xF4\x90\x80\x80", false, ""},
        {"overlong UTF-8", "UTF-8", "a\xC0\x80", false, ""},
        {"ASCII in a locale whose converter keeps shift states", "TCVN5712-1", "-text", true,
         "2D 74 65 78 74"},
    };
    for (const Row& row : rows) {
        ArgumentDecoder decoder(row.codeset);
        // Stale text shows whether decode replaces it, also for the empty argument, which returns
        // before any conversion.
        wxString text = "left over";
        EXPECT_EQ(decoder.decode(row.bytes, text), row.valid) << row.name;
        if (row.valid) {
            EXPECT_EQ(lowBytes(text), row.wire) << row.name;
        }
    }
}

TEST(ArgumentDecoder, FileNamesGoBackToTheBytesTheyCameFrom)
{
    struct Row {
        const char* name;
        const char* codeset;
        const char* bytes;
    };
    const Row rows[] = {
        {"UTF-8 locale", "UTF-8", "\xC3\xA9t\xC3\xA9.txt"},
        {"C locale", "ANSI_X3.4-1968", "\xC3\xA9t\xC3\xA9.txt"},
        {"Latin-1 locale", "ISO-8859-1", "\xE9t\xE9.txt"},
        {"UTF-8 name not valid in a Greek locale", "ISO-8859-7", "\xD2\x92.txt"},
        {"Greek name in a Greek locale", "ISO-8859-7", "\xE1\xE2.txt"},
    };
    wxMBConv* const original = wxConvFileName;
    for (const Row& row : rows) {
        {
            // The inner block ends the decoder's life before the pointer is compared below, as its
            // destructor is what restores the converter.
            ArgumentDecoder decoder(row.codeset);
            wxString name;
            ASSERT_TRUE(decoder.decode(row.bytes, name)) << row.name;
            decoder.useForFileName(name);
            EXPECT_STREQ(static_cast<const char*>(name.fn_str()), row.bytes) << row.name;
        }
        EXPECT_EQ(wxConvFileName, original) << row.name << ": the library's converter was not given back";
    }
}

TEST(ArgumentDecoder, FileNameJoinedToItsOptionGoesBackToItsBytes)
{
    ArgumentDecoder decoder("ISO-8859-7");
    wxString argument;
    ASSERT_TRUE(decoder.decode("-file=\xD2\x92.txt", argument)); // UTF-8, not valid Greek
    // "-file=" has 6 characters. The decoder stored the whole argument and must recognise the name
    // by its ending; otherwise it would pick the Greek converter, which has no byte for U+0492.
    const wxString name = argument.Mid(6);
    decoder.useForFileName(name);
    EXPECT_STREQ(static_cast<const char*>(name.fn_str()), "\xD2\x92.txt");
}

} // namespace

} // namespace dstar
