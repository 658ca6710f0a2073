/*
 * Checks quotedValue's escapes, its cut and the length it reports. The table covers each escape
 * width reachable with single units, and the second test covers characters that may take two.
 */
#include "link/quoted_value.h"

#include <gtest/gtest.h>

namespace dstar {

namespace {

TEST(QuotedValue, EscapesWhatIsNotPrintableAsciiAndCutsALongValueSayingItsLength)
{
    struct Row {
        const char* name;
        wxString value;
        std::string quoted;
    };
    // Built from the constant, so the rows at and just over the limit follow it if it changes.
    const std::string limit(QUOTED_VALUE_LIMIT, 'A');
    const Row rows[] = {
        {"empty", "", "\"\""},
        {"printable ASCII as it is, a quote and a backslash too", "a \"b\" \\c~", "\"a \"b\" \\c~\""},
        {"a control character and delete", "a\tb\x7F", "\"a\\x09b\\x7F\""},
        {"Latin-1", wxString::FromUTF8("caf\xC3\xA9"), "\"caf\\xE9\""},
        {"beyond Latin-1", wxString::FromUTF8("5\xE2\x82\xAC"), "\"5\\u20AC\""},
        {"exactly the limit, whole", limit, "\"" + limit + "\""},
        {"one character over the limit, cut", limit + "B",
         "\"" + limit + "\"... (" + std::to_string(QUOTED_VALUE_LIMIT + 1) + " characters)"},
        {"128 KiB, cut", std::string(131072, 'A'), "\"" + limit + "\"... (131072 characters)"},
        {"escapes count as the one character they stand for", wxString(std::string(200, '\t')),
         "\"" +
             [] {
                 // 200 tabs are cut to 64 escapes of four characters each, 256 in the output,
                 // while the length reported stays 200. Counting output characters instead would
                 // cut after 16 tabs.
                 std::string escaped;
                 for (size_t i = 0; i < QUOTED_VALUE_LIMIT; ++i)
                     escaped += "\\x09";
                 return escaped;
             }() +
             "\"... (200 characters)"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(quotedValue(row.value), row.quoted) << row.name;
}

TEST(QuotedValue, CountsACharacterBeyondTheBasicPlaneOnce)
{
    // U+1F600 is a surrogate pair where wxString holds UTF-16 (Windows): still one
    // character of the length.
    wxString value;
    // With UTF-16 these 65 characters fill 130 units, so a count of units would report 130.
    for (size_t i = 0; i < QUOTED_VALUE_LIMIT + 1; ++i)
        value += wxString::FromUTF8("\xF0\x9F\x98\x80");
    const std::string quoted = quotedValue(value);
    // Only the closing quote and the count are looked for; the escapes before them are printed if
    // the search fails.
    EXPECT_NE(quoted.find("\"... (" + std::to_string(QUOTED_VALUE_LIMIT + 1) + " characters)"),
              std::string::npos)
        << quoted;
}

} // namespace

} // namespace dstar
