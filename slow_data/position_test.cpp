/*
 * Table-driven tests of the functions that parse and format a station's position, symbol and
 * comment. The first two follow a LAT,LON text into whole hundredths of a minute and from there to
 * the APRS strings, the locator and degrees; rounding happens once, in parsePosition, and the
 * later forms must agree with its result. The others pass good and bad text and compare the exact
 * reason and the output argument, which must keep its old value when the text is refused.
 */
#include "slow_data/position.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace dstar {

namespace {

TEST(Position, GivesTheAprsFormsAndTheLocatorOfDecimalDegrees)
{
    struct Row {
        std::string name;
        wxString text;
        // Fixed width, zeros included: two digits of degrees here and three in the longitude, then
        // minutes with two decimals and the hemisphere letter. 309044 is 51 * 6000 + 3044, which
        // gives 5130.44N.
        std::string latitude;
        std::string longitude;
        // Worked out from the rounded integers: 51.9999833 * 6000 is about 311999.9 and becomes
        // 312000, exactly 52 degrees, so the locator is IO92ma, where the unrounded latitude would
        // still lie in IO91mx.
        std::string locator;
    };
    // Rounding is to whole units of 1/6000 degree: 0.00025 is 1.5 units and goes to 2, while
    // 0.000249999 is 1.499994 and goes to 1. -0.00008 is -0.48 units and becomes 0, which keeps no
    // sign, so it must print as N and E. At 90 and 180 a plain division gives field index 18, the
    // letter S, one past the last field R, so those rows need the locator held to the last square.
    const std::vector<Row> rows = {
        {"London: north, west", "51.5074,-0.1278", "5130.44N", "00007.67W", "IO91wm"},
        {"Sydney: south, east", "-33.8688,151.2093", "3352.13S", "15112.56E", "QF56od"},
        {"Rio de Janeiro: south, west", "-22.9068,-43.1729", "2254.41S", "04310.37W", "GG87jc"},
        {"Tokyo: north, east", "35.6762,139.6503", "3540.57N", "13939.02E", "PM95tq"},
        {"zero is north and east", "0,0", "0000.00N", "00000.00E", "JJ00aa"},
        {"minus zero", "-0,-0.0", "0000.00N", "00000.00E", "JJ00aa"},
        {"a small negative value that rounds to zero", "-0.00008,-0.00008", "0000.00N", "00000.00E",
         "JJ00aa"},
        {"the north pole and the date line east", "90,180", "9000.00N", "18000.00E", "RR99xx"},
        {"the south pole and the date line west", "-90,-180", "9000.00S", "18000.00W", "AA00aa"},
        {"90 and 180 with zero decimals", "90.000,-180.00", "9000.00N", "18000.00W", "AR09ax"},
        // The locator is that of the position sent, as a radio finds it.
        {"59.999 minutes round up into the next degree", "51.9999833,-0.9999833", "5200.00N", "00100.00W",
         "IO92ma"},
        {"up into 90 and 180", "89.99999,179.99999", "9000.00N", "18000.00E", "RR99xx"},
        {"up into the next degree south", "-10.99999,-9.99999", "1100.00S", "01000.00W", "IH59aa"},
        {"an exact half of a hundredth rounds away from zero", "0.00025,-0.00025", "0000.02N", "00000.02W",
         "IJ90xa"},
        {"just below the half rounds down", "0.000249999,-0.000249999999999999", "0000.01N", "00000.01W",
         "IJ90xa"},
        {"many decimals", "12.345678901234567890123,-98.765432109876543210", "1220.74N", "09845.93W",
         "EK02oi"},
        {"leading zeros", "051.5,-000.5", "5130.00N", "00030.00W", "IO91sm"},
    };
    for (const Row& row : rows) {
        Position position{};
        std::string reason;
        // ASSERT ends the whole test at the first row refused, since the lines below would then
        // only compare the zeros that position started with.
        ASSERT_TRUE(parsePosition(row.text, position, reason)) << row.name << ": " << reason;
        EXPECT_EQ(aprsLatitude(position.latitude), row.latitude) << row.name;
        EXPECT_EQ(aprsLongitude(position.longitude), row.longitude) << row.name;
        EXPECT_EQ(maidenheadLocator(position), row.locator) << row.name;
    }
}

TEST(Position, HoldsHundredthsOfAMinuteAndGivesTheirDegrees)
{
    Position position{};
    std::string reason;
    ASSERT_TRUE(parsePosition("51.5074,-0.1278", position, reason)) << reason;
    // 0.5074 degrees is 30.444 minutes, so the unrounded value is 51 * 6000 + 3044.4. The
    // longitude is -0.1278 * 6000 = -766.8, which rounds away from zero to -767.
    EXPECT_EQ(position.latitude, 309044) << "51 degrees 30.444 minutes";
    EXPECT_EQ(position.longitude, -767) << "7.668 minutes west";
    // The degrees are those of the rounded position, about 51.50733, not the 51.5074 that was
    // parsed.
    EXPECT_DOUBLE_EQ(degreesOf(position.latitude), 309044.0 / 6000);
    EXPECT_DOUBLE_EQ(degreesOf(-540000), -90.0);
}

// The reasons show the order of the checks. The commas are counted first, and a wrong count quotes
// the whole text as the position; after that a bad form or range quotes one part alone and names
// it latitude or longitude. So 51,5,0 is refused as a whole, though each piece is a good number.
TEST(Position, RefusesAnythingButTwoPlainDecimalNumbersInRangeNamingTheBadValue)
{
    struct Row {
        std::string name;
        wxString text;
        std::string reason;
    };
    // A long value is quoted up to 64 characters with its full length after it. A character
    // outside printable ASCII becomes an escape, with two hex digits for U+00B0 and four for
    // U+FF15. Swapped coordinates are noticed only when the longitude is beyond 90, as 151.5 is
    // here.
    const std::vector<Row> rows = {
        {"empty", "", "position \"\" is not LAT,LON"},
        {"no comma", "51.5 -0.1", "position \"51.5 -0.1\" is not LAT,LON"},
        {"empty latitude", ",0", "latitude \"\" is not a decimal number of degrees"},
        {"empty longitude", "0,", "longitude \"\" is not a decimal number of degrees"},
        {"a third part", "1,2,3", "position \"1,2,3\" is not LAT,LON"},
        {"two commas, the third part a good longitude", "51,0,0", "position \"51,0,0\" is not LAT,LON"},
        {"a comma at the end", "51,0,", "position \"51,0,\" is not LAT,LON"},
        {"a plus sign", "+5,0", "latitude \"+5\" is not a decimal number of degrees"},
        {"a space before", " 5,0", "latitude \" 5\" is not a decimal number of degrees"},
        {"a space after", "5,0 ", "longitude \"0 \" is not a decimal number of degrees"},
        {"an exponent", "5e1,0", "latitude \"5e1\" is not a decimal number of degrees"},
        {"nan", "nan,0", "latitude \"nan\" is not a decimal number of degrees"},
        {"inf", "0,inf", "longitude \"inf\" is not a decimal number of degrees"},
        {"minus inf", "0,-inf", "longitude \"-inf\" is not a decimal number of degrees"},
        {"a point without decimals", "5.,0", "latitude \"5.\" is not a decimal number of degrees"},
        {"a point without whole degrees", ".5,0", "latitude \".5\" is not a decimal number of degrees"},
        {"a minus sign alone", "-,0", "latitude \"-\" is not a decimal number of degrees"},
        {"two minus signs", "--5,0", "latitude \"--5\" is not a decimal number of degrees"},
        {"a minus sign inside", "5-1,0", "latitude \"5-1\" is not a decimal number of degrees"},
        {"two points", "5.5.5,0", "latitude \"5.5.5\" is not a decimal number of degrees"},
        {"hex", "0x10,0", "latitude \"0x10\" is not a decimal number of degrees"},
        {"a decimal comma", "51,5,0", "position \"51,5,0\" is not LAT,LON"},
        {"a long value, cut in the reason", "1," + std::string(100000, '9'),
         "longitude \"" + std::string(64, '9') + "\"... (100000 characters) is outside -180 to 180"},
        {"a degree sign, escaped in the reason", wxString::FromUTF8("51.5\xC2\xB0,0"),
         "latitude \"51.5\\xB0\" is not a decimal number of degrees"},
        {"full-width digits", wxString::FromUTF8("\xEF\xBC\x95,0"),
         "latitude \"\\uFF15\" is not a decimal number of degrees"},
        {"a control character", "5\t,0", "latitude \"5\\x09\" is not a decimal number of degrees"},
        {"just above 90", "90.000001,0", "latitude \"90.000001\" is outside -90 to 90"},
        {"below -90", "-91,0", "latitude \"-91\" is outside -90 to 90"},
        {"above 180", "0,180.5", "longitude \"180.5\" is outside -180 to 180"},
        {"below -180", "0,-181", "longitude \"-181\" is outside -180 to 180"},
        {"more digits than any integer holds", "0,123456789012345678901234567890",
         "longitude \"123456789012345678901234567890\" is outside -180 to 180"},
        {"longitude and latitude swapped", "151.5,-33.9", "latitude \"151.5\" is outside -90 to 90"},
    };
    for (const Row& row : rows) {
        // Starts at nonzero values, so that a parser that cleared or half filled the position
        // before refusing the text would fail below.
        Position position{123, 456};
        std::string reason;
        EXPECT_FALSE(parsePosition(row.text, position, reason)) << row.name;
        EXPECT_EQ(reason, row.reason) << row.name;
        EXPECT_EQ(position, (Position{123, 456})) << row.name << ": the position was changed";
    }
}

TEST(Position, TakesASymbolOfTwoPrintableCharacters)
{
    struct Row {
        std::string name;
        wxString text;
        bool taken;
        // Empty for a text that is taken, which also checks that success writes no reason.
        std::string reason;
    };
    // The rows sit on both ends of the range 0x21 to 0x7E: ~ is the last character taken, 0x7F
    // lies just past it and the space, 0x20, just below the start. A wrong length and a wrong
    // character give the same reason.
    const std::vector<Row> rows = {
        {"the D-STAR gateway", "D&", true, ""},
        {"a house", "/-", true, ""},
        {"the alternate table", "\\>", true, ""},
        {"the last printable character", "~~", true, ""},
        {"one character", "D", false, "symbol \"D\" is not two printable characters"},
        {"three characters", "D&X", false, "symbol \"D&X\" is not two printable characters"},
        {"empty", "", false, "symbol \"\" is not two printable characters"},
        {"a space", " &", false, "symbol \" &\" is not two printable characters"},
        {"a tab", "D\t", false, "symbol \"D\\x09\" is not two printable characters"},
        {"a delete", "D\x7F", false, "symbol \"D\\x7F\" is not two printable characters"},
        {"a letter beyond ASCII", wxString::FromUTF8("D\xC3\xA9"), false,
         "symbol \"D\\xE9\" is not two printable characters"},
    };
    for (const Row& row : rows) {
        std::string symbol = "unchanged";
        std::string reason;
        EXPECT_EQ(parseSymbol(row.text, symbol, reason), row.taken) << row.name;
        // The text is converted only for rows that are taken, which are plain ASCII, so the
        // conversion can't change them.
        EXPECT_EQ(symbol, row.taken ? std::string(row.text.ToStdString()) : "unchanged") << row.name;
        EXPECT_EQ(reason, row.reason) << row.name;
    }
}

TEST(Position, TakesACommentOfPrintableAsciiUpTo43Characters)
{
    // The length is written out instead of using COMMENT_MAX_LENGTH, so that a change of the
    // constant fails here and does not silently move the test with it.
    const std::string longest(43, 'x');
    struct Row {
        std::string name;
        wxString text;
        bool taken;
        std::string reason;
    };
    // In the last row the literal is split before the 1, because a hex escape takes in every hex
    // digit that follows and would swallow it. The reason then shows the eight-digit escape for
    // U+1F600 with a plain 1 behind it.
    const std::vector<Row> rows = {
        {"empty", "", true, ""},
        {"frequency and tone", "145.6125MHz -0.6 88.5Hz", true, ""},
        {"43 characters", longest, true, ""},
        {"every kind of punctuation", " !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", true, ""},
        {"44 characters", longest + "y", false, "comment \"" + longest + "y\" is longer than 43 characters"},
        {"a tab", "a\tb", false, "comment \"a\\x09b\" is not printable ASCII"},
        {"a carriage return", "a\rb", false, "comment \"a\\x0Db\" is not printable ASCII"},
        {"a letter beyond ASCII", wxString::FromUTF8("caf\xC3\xA9"), false,
         "comment \"caf\\xE9\" is not printable ASCII"},
        {"a euro sign", wxString::FromUTF8("5\xE2\x82\xAC"), false,
         "comment \"5\\u20AC\" is not printable ASCII"},
        {"a character above U+FFFF, in eight digits",
         wxString::FromUTF8("\xF0\x9F\x98\x80"
                            "1"),
         false, "comment \"\\U0001F6001\" is not printable ASCII"},
    };
    for (const Row& row : rows) {
        std::string comment = "unchanged";
        std::string reason;
        EXPECT_EQ(parseComment(row.text, comment, reason), row.taken) << row.name;
        // An empty comment is taken, unlike an empty symbol, and must then replace the starting
        // value with an empty string.
        EXPECT_EQ(comment, row.taken ? std::string(row.text.ToStdString()) : "unchanged") << row.name;
        EXPECT_EQ(reason, row.reason) << row.name;
    }
}

} // namespace

} // namespace dstar
