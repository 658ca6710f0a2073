/*
 * Checks the JSON writer in two ways. One compares the exact line made of fields of several kinds;
 * the other sends text values through a JSON parser and compares what it gives back. The second
 * leaves the form of the escapes open and asks that a reader gets the same bytes, with U+FFFD in
 * place of malformed ones.
 */
#include "dsvtdump/json_line.h"

#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace dstar {

namespace {

TEST(JsonLine, WritesTheFieldsInOrderOnOneLine)
{
    JsonLine inner;
    inner.text("reason", "cut short").number("record", 3);
    JsonLine empty;
    JsonLine object;
    // 441.0 has to keep its fraction and NaN has to become null, two branches of real() that 4.5
    // does not reach.
    object.text("name", "N0CALL B")
        .number("frames", 21)
        .real("whole", 441.0)
        .real("part", 4.5)
        .real("none", std::numeric_limits<double>::quiet_NaN())
        .boolean("end_frame", true)
        .null("text")
        .object("stop", inner)
        .object("other", empty);
    EXPECT_EQ(object.line(),
              "{\"name\":\"N0CALL B\",\"frames\":21,\"whole\":441.0,\"part\":4.5,\"none\":null,"
              "\"end_frame\":true,\"text\":null,\"stop\":{\"reason\":\"cut short\",\"record\":3},"
              "\"other\":{}}");
    EXPECT_EQ(JsonLine().line(), "{}");
}

TEST(JsonLine, KeepsEveryTextReadableWhateverItsBytes)
{
    struct Case {
        std::string name;
        std::string bytes;
        std::string read; // as a reader of JSON gives it back
    };
    // A malformed sequence gives one U+FFFD for a byte, not one for the sequence: F4 90 80 80
    // gives four. Strings with a nul inside need their length, or the constructor would stop at
    // the nul.
    const std::vector<Case> cases = {
        {"plain", "HELLO", "HELLO"},
        {"quotes and backslashes", "a\"b\\c", "a\"b\\c"},
        {"control characters", std::string("\n\t\r\x01\x1F", 5), std::string("\n\t\r\x01\x1F", 5)},
        {"a nul", std::string("a\0b", 3), std::string("a\0b", 3)},
        {"UTF-8 of two to four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x93\xBB",
         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x93\xBB"},
        {"a Latin-1 byte", "caf\xE9", "caf\xEF\xBF\xBD"},
        {"a stray continuation byte", "\x80x", "\xEF\xBF\xBDx"},
        {"an overlong form", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a lead byte F5", "\xF5\x80\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a lead byte C1", "\xC1\xBF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"cut short at the end", "ab\xE2\x82", "ab\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const Case& row : cases) {
        JsonLine object;
        object.text("value", row.bytes);
        const std::string line = object.line();
        EXPECT_EQ(line.find('\n'), std::string::npos) << row.name;
        // The false turns off exceptions, so a line that does not parse comes back as a discarded
        // value and the message can show the row.
        const nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(parsed.is_discarded()) << row.name << ": " << line;
        EXPECT_EQ(parsed["value"].get<std::string>(), row.read) << row.name;
    }
}

} // namespace

} // namespace dstar
