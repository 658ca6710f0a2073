/*
 * Checks the escaping in two ways: a table of inputs with their exact output, then all 256 byte
 * values at once for the property that only printable ASCII comes out.
 */
#include "dsvtdump/terminal_text.h"

#include <gtest/gtest.h>

namespace dstar {

namespace {

TEST(TerminalText, LeavesPrintableAsciiAndEscapesEveryOtherByte)
{
    struct Row {
        const char* name;
        std::string bytes;
        std::string shown;
    };
    // The NUL row gives its length, since a string built from the literal alone would stop at the
    // NUL.
    const Row rows[] = {
        {"printable ASCII", "N0CALL B/INFO ~!\"#", "N0CALL B/INFO ~!\"#"},
        {"a terminal's title and a clear", "\x1b]0;pwned\a\x1b[2J", "\\x1b]0;pwned\\x07\\x1b[2J"},
        {"a line end that would forge a line", "N0\nCALL\r", "N0\\x0aCALL\\x0d"},
        {"NUL", std::string("A\0B", 3), "A\\x00B"},
        {"DEL", "\x7f", "\\x7f"},
        {"Latin-1 and UTF-8 bytes", "\xe9t\xc3\xa9", "\\xe9t\\xc3\\xa9"},
        {"a backslash, so that no escape is ambiguous", "a\\x41", "a\\\\x41"},
        {"nothing", "", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(terminalText(row.bytes), row.shown) << row.name;
}

TEST(TerminalText, LetsNoControlByteThrough)
{
    std::string every;
    // An int, because a counter of 8 bits would never reach 256.
    for (int code = 0; code < 256; ++code)
        every += char(code);
    for (const char byte : terminalText(every)) {
        const uint8_t code = uint8_t(byte);
        EXPECT_TRUE(code >= 0x20 && code < 0x7F) << "byte " << int(code);
    }
}

} // namespace

} // namespace dstar
