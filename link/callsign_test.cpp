/*
 * Checks callsign shaping against tables of arguments, and field filling by comparing the bytes as
 * hex text. The gateway is made from the normalised callsign and not from the raw argument, since
 * the padding decides where its G lands.
 */
#include "link/callsign.h"

#include <gtest/gtest.h>

#include "testing/bytes.h"

namespace dstar {

namespace {

TEST(Callsign, NormalisesTheRepeaterArgument)
{
    struct Row {
        const char* name;
        const char* argument;
        const char* callsign;
        const char* gateway;
    };
    // Underscores turn into spaces before the cut, so in "N0CALL__B" they fill places 7 and 8 and
    // the B in place 9 is lost.
    const Row rows[] = {
        {"underscore for the space", "n0call_b", "N0CALL B", "N0CALL G"},
        {"short", "n0c", "N0C     ", "N0C    G"},
        {"underscores before the cut", "N0CALL__B", "N0CALL  ", "N0CALL G"},
        {"two underscores, long", "n0call__xyz", "N0CALL  ", "N0CALL G"},
        {"empty", "", "        ", "       G"},
        {"exactly eight", "W1AW   C", "W1AW   C", "W1AW   G"},
    };
    for (const Row& row : rows) {
        const wxString callsign = normaliseRepeater(row.argument);
        EXPECT_EQ(callsign, row.callsign) << row.name;
        EXPECT_EQ(gatewayCallsignOf(callsign), row.gateway) << row.name;
    }
}

TEST(Callsign, TellsAnArgumentThatNamesNoRepeater)
{
    struct Row {
        const char* name;
        const char* argument;
        bool namesNone;
    };
    const Row rows[] = {
        {"empty", "", true},
        {"a space", " ", true},
        {"underscores", "___", true},
        {"blanks up to the cut, a letter after it", "________B", true},
        {"a callsign", "N0CALL_B", false},
        {"a letter after blanks", "  _B", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(namesNoRepeater(row.argument), row.namesNone) << row.name;
}

TEST(Callsign, FieldsHoldTheLow8BitsOfEachCharacterSpaceFilled)
{
    std::array<uint8_t, 8> field;
    // Zeros beforehand prove that the four trailing 20s come from the call.
    field.fill(0);
    // The literal is split because A and B are hex digits and would otherwise be read as part of
    // the \x80 escape.
    fillCallsignField(field,
                      wxString::FromUTF8("\xC3\xA9\xC4\x80"
                                         "AB")); // U+00E9, U+0100
    EXPECT_EQ(hexText(Bytes(field.begin(), field.end())), "E9 00 41 42 20 20 20 20");

    std::array<uint8_t, 4> suffix;
    fillCallsignField(suffix, "INFORMATION");
    EXPECT_EQ(hexText(Bytes(suffix.begin(), suffix.end())), "49 4E 46 4F");
}

} // namespace

} // namespace dstar
