/*
 * Checks FirstLine with byte strings written out in tables, from plain ASCII to marked UTF-32. The
 * bytes go in through feed, mostly in chunks of several sizes, since the result must not depend on
 * how reads divide a file. One test takes its expected line from wxTextFile reading the same bytes
 * from disk; the others state the characters, the offset of a bad unit or the bytes held. codesOf
 * turns text into hex codes, so that a NUL shows in a failure.
 */
#include "skerrin/first_line.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <wx/convauto.h>
#include <wx/log.h>
#include <wx/textfile.h>

#include "testing/scratch_folder.h"

namespace dstar {

namespace {

// The code of each character, in hex: what a failure shows.
std::string codesOf(const wxString& text)
{
    std::string codes;
    char code[16];
    for (const wxUniChar character : text) {
        std::snprintf(code, sizeof code, codes.empty() ? "%X" : " %X", unsigned(character.GetValue()));
        codes += code;
    }
    return codes;
}

// Adds bytes chunk bytes at a time, as reads of a file or a pipe give them, until
// no more are needed; gives the bytes taken.
size_t feed(FirstLine& line, const std::string& bytes, size_t chunk)
{
    size_t offset = 0;
    // The loop ends after the chunk that completes the line, and offset counts that chunk in full:
    // for "FIRST\nSECOND" in chunks of 4096 it gives all 12 bytes, though the line and its end are
    // 6.
    while (offset < bytes.size() && line.needsMore()) {
        const size_t length = std::min(chunk, bytes.size() - offset);
        line.add(bytes.data() + offset, length);
        offset += length;
    }
    return offset;
}

// The first line as the library's text file gives it from the whole file.
bool firstLineOfTheWholeFile(const std::string& path, wxString& line)
{
    wxLogNull quiet;
    wxTextFile file;
    if (!file.Open(path, wxConvAuto()))
        return false;
    // An empty file may have no line at all, and asking for its first one would then be out of
    // range; it counts as an empty line.
    line = file.GetLineCount() > 0 ? file.GetFirstLine() : wxString();
    return true;
}

// The rows hold input alone: the library's reading of the same bytes is the expected value. Chunks
// of one byte divide every mark, line end and multi-byte character, and chunks of three fall out
// of step with units of two and four bytes, so what is kept between calls of add is tested too.
TEST(FirstLine, GivesWhatTheWholeFileGivesForEveryEncoding)
{
    const ScratchFolder folder;
    struct Row {
        const char* name;
        std::string bytes;
    };
    // Bytes with a NUL among them need their length given, since a literal alone would end at the
    // NUL: "HEL\0LO\nX" is 8 bytes, not 3.
    const Row rows[] = {
        {"line feed", "FIRST\nSECOND\n"},
        {"carriage return and line feed", "FIRST\r\nSECOND"},
        {"carriage return alone", "FIRST\rSECOND"},
        {"no line end", "ONLY"},
        {"empty file", ""},
        {"empty first line", "\nSECOND"},
        {"a NUL byte in the line", std::string("HEL\0LO\nX", 8)},
        {"UTF-8", "h\xC3\xA9llo\nw\xC3\xB6rld\n"},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBFh\xC3\xA9llo\nX"},
        {"UTF-8 byte-order mark alone", "\xEF\xBB\xBF"},
        {"UTF-8 byte-order mark and a line end", "\xEF\xBB\xBF\n"},
        {"Latin-1", "h\xE9llo\nw\xF6rld"},
        {"Latin-1, then UTF-8", "h\xE9llo\nw\xC3\xB6rld"},
        {"Latin-1 bytes that begin a UTF-8 mark", "\xEF\xBBX\nY"},
        {"UTF-16LE", std::string("\xFF\xFEh\0\xE9\0\n\0X\0", 10)},
        {"UTF-16BE", std::string("\xFE\xFF\0h\0\xE9\0\r\0X", 10)},
        {"UTF-16LE, a character of the bytes 0A 0D", std::string("\xFF\xFE\x0A\x0D\x41\0\n\0", 8)},
        {"UTF-16BE, a character of the bytes 0D 0A", std::string("\xFE\xFF\x0D\x0A\0A\0\n", 8)},
        {"UTF-16LE, a surrogate pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE\r\0\n\0", 10)},
        {"UTF-16LE, no line end", std::string("\xFF\xFEh\0i\0", 6)},
        {"UTF-16LE of an odd length", std::string("\xFF\xFEh\0i", 5)},
        {"UTF-32LE", std::string("\xFF\xFE\0\0h\0\0\0\n\0\0\0X\0\0\0", 16)},
        {"UTF-32BE", std::string("\0\0\xFE\xFF\0\0\0h\0\0\0\r", 12)},
        {"UTF-32BE, a character of the bytes 00 01 0A 0D",
         std::string("\0\0\xFE\xFF\0\x01\x0A\x0D\0\0\0\n", 12)},
        {"one byte that may begin a mark", "\xFF"},
        {"the UTF-16LE mark alone", "\xFF\xFE"},
        {"three bytes of the UTF-32BE mark", std::string("\0\0\xFE", 3)},
        {"a NUL byte first", std::string("\0A\nB", 4)},
    };
    int file = 0;
    for (const Row& row : rows) {
        wxString expected;
        ASSERT_TRUE(
            firstLineOfTheWholeFile(folder.write("file" + std::to_string(++file), row.bytes), expected))
            << row.name;
        for (const size_t chunk : {size_t(4096), size_t(1), size_t(3)}) {
            FirstLine line;
            feed(line, row.bytes, chunk);
            EXPECT_EQ(codesOf(line.text()), codesOf(expected))
                << row.name << ", read " << chunk << " bytes at a time";
        }
    }
}

TEST(FirstLine, TakesNoMoreOnceTheLineHasEnded)
{
    FirstLine line;
    EXPECT_TRUE(line.add("FIR", 3));
    EXPECT_FALSE(line.add("ST\nSEC", 6));
    EXPECT_FALSE(line.add("OND\n", 4)) << "more was taken after the line end";
    // The 3 and 6 bytes of the first two calls are held, SEC included; the 4 of the third are not.
    EXPECT_EQ(line.size(), 9u);
    EXPECT_EQ(line.text(), "FIRST");
}

// The first line of a file need not be valid in the encoding of the lines after it.
TEST(FirstLine, DecodesTheFirstLineByItself)
{
    struct Row {
        const char* name;
        std::string bytes;
        std::string codes;
    };
    // Each row is fed in one chunk, so the bad bytes of the second line are held when the first is
    // decoded. Were they part of the detection, F6 would make the first row Latin-1 and its é the
    // two codes C3 A9.
    const Row rows[] = {
        {"UTF-8, then Latin-1", "h\xC3\xA9llo\nw\xF6rld\n", "68 E9 6C 6C 6F"},
        {"UTF-16LE, then a surrogate without its pair", std::string("\xFF\xFEh\0\n\0\x3D\xD8", 8), "68"},
        {"UTF-16LE, then an odd byte", std::string("\xFF\xFEh\0\n\0i", 7), "68"},
    };
    for (const Row& row : rows) {
        FirstLine line;
        feed(line, row.bytes, 4096);
        EXPECT_EQ(codesOf(line.text()), row.codes) << row.name;
    }
}

TEST(FirstLine, FindsTheFirstCodeUnitThatTheMarksEncodingDoesNotAllow)
{
    struct Row {
        const char* name;
        std::string bytes;
        bool bad;
        size_t offset;
        const char* encoding;
    };
    // Offsets count the mark: in "HELLO\xFF" after the UTF-8 mark, FF is byte 3 + 5 = 8, and after
    // the UTF-32LE mark and one character the bad unit is at 4 + 4 = 8. A literal is split before
    // an A, as a \x escape would take that letter in as another hex digit.
    const Row rows[] = {
        {"no mark, a byte UTF-8 never has: Latin-1", "HELLO\xFF\n", false, 0, ""},
        {"UTF-8 mark, valid", "\xEF\xBB\xBFh\xC3\xA9llo \xF0\x9F\x98\x80\n", false, 0, ""},
        {"UTF-8 mark, a byte FF", "\xEF\xBB\xBFHELLO\xFF\n", true, 8, "UTF-8"},
        {"UTF-8 mark, a continuation byte alone",
         "\xEF\xBB\xBF"
         "A\x80",
         true, 4, "UTF-8"},
        {"UTF-8 mark, an overlong form", "\xEF\xBB\xBF\xC0\xAF", true, 3, "UTF-8"},
        {"UTF-8 mark, a surrogate",
         "\xEF\xBB\xBF"
         "AB\xED\xA0\x80",
         true, 5, "UTF-8"},
        {"UTF-8 mark, above U+10FFFF", "\xEF\xBB\xBF\xF4\x90\x80\x80", true, 3, "UTF-8"},
        {"UTF-8 mark, a lead byte F5",
         "\xEF\xBB\xBF"
         "A\xF5\x80\x80\x80",
         true, 4, "UTF-8"},
        {"UTF-8 mark, a sequence cut by the file's end",
         "\xEF\xBB\xBF"
         "AB\xE2\x82",
         true, 5, "UTF-8"},
        {"UTF-8 mark, a bad byte on the second line", "\xEF\xBB\xBFOK\n\xFF", false, 0, ""},
        {"UTF-16LE, a surrogate pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE\n\0", 8), false, 0, ""},
        {"UTF-16LE, a high surrogate without its pair",
         std::string("\xFF\xFE"
                     "A\0\x3D\xD8!\0",
                     8),
         true, 4, "UTF-16LE"},
        {"UTF-16BE, a low surrogate alone", std::string("\xFE\xFF\xDE\x00\0A", 6), true, 2, "UTF-16BE"},
        {"UTF-16LE, a high surrogate at the file's end",
         std::string("\xFF\xFE"
                     "A\0\x3D\xD8",
                     6),
         true, 4, "UTF-16LE"},
        {"UTF-16LE of an odd length", std::string("\xFF\xFEh\0i", 5), true, 4, "UTF-16LE"},
        {"UTF-16LE, a lone surrogate on the second line",
         std::string("\xFF\xFE"
                     "A\0\n\0\x3D\xD8",
                     8),
         false, 0, ""},
        {"UTF-32LE, above U+10FFFF", std::string("\xFF\xFE\0\0A\0\0\0\0\0\x11\0", 12), true, 8, "UTF-32LE"},
        {"UTF-32BE, a surrogate", std::string("\0\0\xFE\xFF\0\0\xD8\0", 8), true, 4, "UTF-32BE"},
    };
    for (const Row& row : rows) {
        // One byte at a time, a sequence is often incomplete at the end of a read; that must not
        // be taken for one cut by the file's end.
        for (const size_t chunk : {size_t(4096), size_t(1)}) {
            FirstLine line;
            feed(line, row.bytes, chunk);
            size_t offset = 0;
            std::string encoding;
            ASSERT_EQ(line.findBadUnit(offset, encoding), row.bad) << row.name << ", read " << chunk;
            if (row.bad) {
                EXPECT_EQ(offset, row.offset) << row.name;
                EXPECT_EQ(encoding, row.encoding) << row.name;
            }
        }
    }
}

TEST(FirstLine, CutsALineLongerThanTheBoundOnAWholeCharacter)
{
    // After the one byte of a, each é starts at an odd offset, so the last byte before BOUND
    // (65536), at 65535, is the first half of one. What is left is a and 32767 whole é: 32768
    // characters, BOUND / 2.
    std::string utf8 = "a";
    while (utf8.size() < 2 * FirstLine::BOUND)
        utf8 += "\xC3\xA9"; // é: the bound falls inside one
    std::string utf16("\xFF\xFE", 2);
    // The mark's 2 bytes and 32766 letters of 2 bytes reach BOUND - 2; those letters are the
    // characters expected below, BOUND / 2 - 2.
    while (utf16.size() < FirstLine::BOUND - 2)
        utf16 += std::string("a\0", 2);
    while (utf16.size() < 2 * FirstLine::BOUND)
        utf16 += "\x3D\xD8\x00\xDE"; // a surrogate pair across the bound
    // The mark takes the room of one character of four bytes, so BOUND holds 16384 - 1 of them.
    std::string utf32("\xFF\xFE\0\0", 4);
    while (utf32.size() < 2 * FirstLine::BOUND)
        utf32 += std::string("x\0\0\0", 4);
    struct Row {
        const char* name;
        std::string bytes;
        size_t characters;
        std::string firstCodes; // of the first three characters
    };
    const Row rows[] = {
        {"ASCII", std::string(3 * FirstLine::BOUND, 'A'), FirstLine::BOUND, "41 41 41"},
        {"UTF-8, a character cut in two", utf8, FirstLine::BOUND / 2, "61 E9 E9"},
        {"UTF-16, a surrogate pair cut in two", utf16, FirstLine::BOUND / 2 - 2, "61 61 61"},
        {"UTF-32", utf32, FirstLine::BOUND / 4 - 1, "78 78 78"},
    };
    for (const Row& row : rows) {
        FirstLine line;
        // 4096 divides BOUND, so the sixteenth chunk ends right on it and the bytes taken can be
        // compared exactly; another chunk size could pass it.
        const size_t taken = feed(line, row.bytes, 4096);
        EXPECT_FALSE(line.needsMore()) << row.name;
        EXPECT_EQ(taken, FirstLine::BOUND) << row.name << ": bytes taken";
        EXPECT_EQ(line.size(), FirstLine::BOUND) << row.name << ": bytes held";
        const wxString text = line.text();
        EXPECT_EQ(text.length(), row.characters) << row.name;
        EXPECT_EQ(codesOf(text.Left(3)), row.firstCodes) << row.name;
    }
}

} // namespace

} // namespace dstar
