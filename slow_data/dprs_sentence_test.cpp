/*
 * Checks the building and reading of D-PRS sentences with tables of rows, adding the row's name to
 * a failure so that it can be found. The CRC helper x25BitByBit is held to a known value, then
 * built sentences are compared with literal text put through sentenceWithCheck. After that the
 * reader is fed what the builder made, and then hand-written and damaged text, to see both what it
 * takes and the reason it gives for refusing.
 */
#include "slow_data/dprs_sentence.h"

#include <cctype>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "testing/expected_dprs.h"

namespace dstar {

namespace {

// Both values are in hundredths of a minute, 6000 to a degree, with north and east positive. So
// 309044 is 51 * 6000 + 3044, which is 51 degrees 30.44 minutes north, and -767 is 7.67 minutes
// west.
Position at(int32_t latitude, int32_t longitude)
{
    return Position{latitude, longitude};
}

// This is 45296, a time on the first day of 1970. Being less than 86400, it serves as a UTC time
// for the builder and, unchanged, as the secondsOfDay that the reader should give back.
const int64_t AT_123456 = 12 * 3600 + 34 * 60 + 56;

// Expectations computed with x25BitByBit are worth no more than that helper. Holding it to the
// known result for the digits 1 to 9 keeps a mistake shared by helper and builder from passing
// unseen.
TEST(DprsSentence, TheTestsCheckIsCrc16X25)
{
    EXPECT_EQ(x25BitByBit("123456789"), 0x906E) << "the published check value";
}

TEST(DprsSentence, IsBuiltByteForByte)
{
    struct Row {
        std::string name;
        StationPosition station;
        std::string myCall;
        int64_t utcSeconds;
        std::string checked; // after the comma that follows the check value
    };
    // Times outside the first day must wrap: 86400 + 61 gives 00:01:01, 1700000000 leaves 80000
    // seconds, which is 22:13:20, and -1 must give 23:59:59, where C++'s % alone would leave -1.
    // The positions cover both signs, the limits of 540000 (90 degrees) and 1080000 (180 degrees),
    // and zero, which is written with N and E. The symbol's two characters end up on either side
    // of the longitude.
    const std::vector<Row> rows = {
        {"London, the default symbol, no comment",
         {at(309044, -767), "D&", ""},
         "N0CALL B",
         AT_123456,
         "N0CALL-B>APRS,DSTAR*:/123456h5130.44ND00007.67W&\r"},
        {"Sydney, a comment",
         {at(-203213, 907256), "D&", "Repeater 439.975 -5"},
         "VK2RWI C",
         AT_123456,
         "VK2RWI-C>APRS,DSTAR*:/123456h3352.13SD15112.56E&Repeater 439.975 -5\r"},
        {"zero, a house",
         {at(0, 0), "/-", "home"},
         "N0CALL  ",
         0,
         "N0CALL>APRS,DSTAR*:/000000h0000.00N/00000.00E-home\r"},
        {"the north pole, the date line east",
         {at(540000, 1080000), "\\>", ""},
         "N0CALL B",
         86399,
         "N0CALL-B>APRS,DSTAR*:/235959h9000.00N\\18000.00E>\r"},
        {"the south pole, the date line west",
         {at(-540000, -1080000), "/r", "x"},
         "N0CALL B",
         86400 + 61,
         "N0CALL-B>APRS,DSTAR*:/000101h9000.00S/18000.00Wrx\r"},
        {"rounded up to the next degree",
         {at(52 * 6000, -6000), "D&", ""},
         "N0CALL B",
         1700000000,
         "N0CALL-B>APRS,DSTAR*:/221320h5200.00ND00100.00W&\r"},
        {"a time before 1970",
         {at(1, -1), "D&", ""},
         "N0CALL B",
         -1,
         "N0CALL-B>APRS,DSTAR*:/235959h0000.01ND00000.01W&\r"},
        {"the longest comment",
         {at(6000, 6000), "D&", std::string(43, '~')},
         "N0CALL B",
         AT_123456,
         "N0CALL-B>APRS,DSTAR*:/123456h0100.00ND00100.00E&" + std::string(43, '~') + "\r"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(buildDprsSentence(row.station, myCallField(row.myCall), row.utcSeconds),
                  sentenceWithCheck(row.checked))
            << row.name;
    }
}

TEST(DprsSentence, TakesTheSourceFromTheMyCallsignAsSent)
{
    struct Row {
        std::string name;
        std::string myCall;
        std::string source;
    };
    // Spaces between a short callsign and the eighth character must vanish, so "G4X    A" gives
    // "G4X-A", while a callsign that fills seven characters keeps them all before the hyphen.
    const std::vector<Row> rows = {
        {"an SSID in the eighth character", "N0CALL B", "N0CALL-B"},
        {"no SSID", "N0CALL  ", "N0CALL"},
        {"a short callsign", "G4X    A", "G4X-A"},
        {"seven characters and an SSID", "DL1ABCDE", "DL1ABCD-E"},
        {"seven characters alone", "DL1ABCD ", "DL1ABCD"},
        {"a digit as SSID", "N0CALL 9", "N0CALL-9"},
        {"one character", "K       ", "K"},
    };
    for (const Row& row : rows) {
        std::string reason;
        EXPECT_TRUE(isDprsSource(myCallField(row.myCall), reason)) << row.name << ": " << reason;
        EXPECT_EQ(dprsSource(myCallField(row.myCall)), row.source) << row.name;
    }
}

TEST(DprsSentence, TakesNoSourceButLettersAndDigitsWithTrailingSpacesAndSaysWhy)
{
    struct Row {
        std::string name;
        std::string myCall;
        std::string reason;
    };
    // The first fault found decides the reason: "N0:A>B B" is refused for its colon, and an SSID
    // after seven spaces counts as beginning with a space, not as blank. The NUL row gives its
    // length of 8, because a string made from the literal alone would stop at the NUL. The 0xC9
    // row splits its literal, because a hex escape takes in all the hex digits that follow it and
    // would swallow the B.
    const std::vector<Row> rows = {
        {"all spaces", "        ", "it is blank"},
        {"an SSID alone", "       B", "it begins with a space"},
        {"a space first", " N0CALLB", "it begins with a space"},
        {"an inner space", "N0 CALL ", "it has a space inside"},
        {"spaces between every part", "AB C D E", "it has a space inside"},
        {"lower case", "n0call b", "\"n\" is lower case"},
        {"a lower-case SSID", "N0CALL b", "\"b\" is lower case"},
        {"a colon and a greater-than, which end APRS's source", "N0:A>B B",
         "\":\" is not a letter or a digit"},
        {"a comma, which divides APRS's path", "N0,CALLB", "\",\" is not a letter or a digit"},
        {"a hyphen of our own", "N0-CALLB", "\"-\" is not a letter or a digit"},
        {"a carriage return, which ends the sentence", "N0CALL\rB", "\"\\x0D\" is not a letter or a digit"},
        {"a NUL", std::string("N0CALL\0B", 8), "\"\\x00\" is not a letter or a digit"},
        {"a byte above 0x7F",
         "N0CALL\xC9"
         "B",
         "\"\\xC9\" is not a letter or a digit"},
        {"a bad SSID", "N0CALL *", "\"*\" is not a letter or a digit"},
    };
    for (const Row& row : rows) {
        std::string reason;
        EXPECT_FALSE(isDprsSource(myCallField(row.myCall), reason)) << row.name;
        EXPECT_EQ(reason, row.reason) << row.name;
    }
}

TEST(DprsSentence, QuotesACallsignFieldByteForByte)
{
    EXPECT_EQ(quotedCallsign(myCallField("N0CALL B")), "\"N0CALL B\"");
    // Quoting does not judge the field, so lower case and trailing spaces come through as they
    // are. The literal needs no splitting here, as the space after \xC9 ends the escape.
    EXPECT_EQ(quotedCallsign(myCallField("n0\r\xC9    ")), "\"n0\\x0D\\xC9    \"");
}

TEST(DprsSentence, ReadingGivesBackWhatWasBuilt)
{
    struct Row {
        std::string name;
        StationPosition station;
        std::string myCall;
        int64_t utcSeconds;
        std::string source;
        int32_t secondsOfDay;
    };
    // All the times lie within the first day, so secondsOfDay equals utcSeconds. The comment of
    // punctuation holds ":", ">" and "$", which have a meaning earlier in the sentence but must be
    // plain text after the symbol, and its leading space must survive.
    const std::vector<Row> rows = {
        {"London", {at(309044, -767), "D&", ""}, "N0CALL B", AT_123456, "N0CALL-B", 45296},
        {"south and east, a comment",
         {at(-203213, 907256), "D&", "Rptr 439.975"},
         "VK2RWI C",
         7,
         "VK2RWI-C",
         7},
        {"zero", {at(0, 0), "/-", ""}, "N0CALL  ", 0, "N0CALL", 0},
        {"the poles and the date line",
         {at(540000, -1080000), "\\>", "x"},
         "N0CALL B",
         86399,
         "N0CALL-B",
         86399},
        {"the other pole", {at(-540000, 1080000), "/r", ""}, "N0CALL B", 86399, "N0CALL-B", 86399},
        {"the last hundredth before a degree", {at(5999, -5999), "D&", ""}, "N0CALL B", 1, "N0CALL-B", 1},
        {"a comment of punctuation",
         {at(1, 1), "~~", " !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"},
         "N0CALL B",
         1,
         "N0CALL-B",
         1},
        {"the longest comment", {at(6000, 6000), "D&", std::string(43, 'z')}, "N0CALL B", 1, "N0CALL-B", 1},
    };
    for (const Row& row : rows) {
        const std::string sentence = buildDprsSentence(row.station, myCallField(row.myCall), row.utcSeconds);
        const DprsReading reading = readDprsSentence(sentence);
        EXPECT_EQ(reading.sentence, sentence) << row.name;
        EXPECT_TRUE(reading.crcHolds) << row.name;
        // ASSERT_NE leaves the test when report is null, since the lines below dereference it.
        ASSERT_NE(reading.report, nullptr) << row.name << ": " << reading.reason;
        EXPECT_EQ(reading.report->station, row.station) << row.name;
        EXPECT_EQ(reading.report->source, row.source) << row.name;
        EXPECT_EQ(reading.report->secondsOfDay, row.secondsOfDay) << row.name;
    }
}

TEST(DprsSentence, NeverTakesASentenceWhoseCheckFailsAsAPosition)
{
    const std::string good = sentenceWithCheck("N0CALL-B>APRS,DSTAR*:/123456h5130.44ND00007.67W&hello\r");
    // Starts after "$$CRC", without which no sentence would be found, and stops before the final
    // carriage return, without which the sentence has no end. Bytes 5 to 8 are the check value's
    // digits.
    for (size_t at = 5; at + 1 < good.size(); ++at) {
        if (at == 9)
            continue; // the comma after the check value
        // A 16-bit CRC catches any single changed bit, so none of the eight may slip through.
        // Flipping bit 5 of the hyphen, 0x2D, gives 0x0D, a carriage return: the sentence then
        // ends early, and the check must fail over the shorter text.
        for (int bit = 0; bit < 8; ++bit) {
            std::string changed = good;
            changed[at] = static_cast<char>(changed[at] ^ (1 << bit));
            const DprsReading reading = readDprsSentence(changed);
            EXPECT_FALSE(reading.crcHolds) << "byte " << at << " bit " << bit;
            EXPECT_EQ(reading.report, nullptr) << "byte " << at << " bit " << bit;
        }
    }
}

TEST(DprsSentence, ReadsWhatTheGpsDataHolds)
{
    const std::string london = "N0CALL-B>APRS,DSTAR*:/123456h5130.44ND00007.67W&\r";
    struct Row {
        std::string name;
        std::string gpsData;
        std::string sentence; // as found
        bool crcHolds;
        bool position;
        std::string reason;
    };
    std::string lowerCase = sentenceWithCheck(london);
    for (size_t i = 5; i < 9; ++i)
        lowerCase[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(lowerCase[i])));
    // If the check value were all decimal digits, tolower would change nothing and the lower-case
    // row would hold a good sentence, so the test stops here instead.
    ASSERT_NE(lowerCase, sentenceWithCheck(london)) << "the check value has a letter";
    char check[8];
    // XOR with 1 changes the lowest bit, so the value keeps its form of four upper-case digits and
    // is refused for not matching, not for how it is written.
    std::snprintf(check, sizeof check, "%04X", static_cast<unsigned>(x25BitByBit(london) ^ 1));
    const std::string offByOne = std::string("$$CRC") + check + "," + london;
    // Rows with crcHolds true and position false have a check value that fits their text, so the
    // refusal must come from the parsing behind it. Values just past a limit, 9000.01N and
    // 18000.01W, are refused although their digits have the right form. Cutting the sentence to 30
    // bytes takes off its carriage return, so sentence stays empty although "$$CRC" is there.
    const std::vector<Row> rows = {
        {"the sentence alone", sentenceWithCheck(london), sentenceWithCheck(london), true, true, ""},
        {"after a radio's NMEA sentences, before more data",
         "$GPGGA,1,2,3*44\r\n" + sentenceWithCheck(london) + "\nmore", sentenceWithCheck(london), true, true,
         ""},
        {"a check value in lower case", lowerCase, lowerCase, false, false,
         "the D-PRS sentence has no check value as CRCcccc,"},
        {"a radio's position without a time",
         sentenceWithCheck("DL1ABC-A>API510,DSTAR*:!4903.50N/07201.75W>Mobile\r"),
         sentenceWithCheck("DL1ABC-A>API510,DSTAR*:!4903.50N/07201.75W>Mobile\r"), true, true, ""},
        {"nothing", "", "", false, false, "no D-PRS sentence"},
        {"NMEA alone", "$GPGGA,1,2,3*44\r\n", "", false, false, "no D-PRS sentence"},
        {"cut before its end", sentenceWithCheck(london).substr(0, 30), "", false, false,
         "the D-PRS sentence has no end"},
        {"no hex check value", "$$CRCWXYZ," + london, "$$CRCWXYZ," + london, false, false,
         "the D-PRS sentence has no check value as CRCcccc,"},
        {"no comma after it", "$$CRC1234;" + london, "$$CRC1234;" + london, false, false,
         "the D-PRS sentence has no check value as CRCcccc,"},
        {"a check value off by one bit", offByOne, offByOne, false, false, ""},
        {"no path", sentenceWithCheck("N0CALL-B/123456h5130.44ND00007.67W&\r"),
         sentenceWithCheck("N0CALL-B/123456h5130.44ND00007.67W&\r"), true, false,
         "no SOURCE>PATH: before the position"},
        {"a message, not a position", sentenceWithCheck("N0CALL-B>APRS,DSTAR*::N0CALL   :hi\r"),
         sentenceWithCheck("N0CALL-B>APRS,DSTAR*::N0CALL   :hi\r"), true, false, "not a position report"},
        {"a time of 25 hours", sentenceWithCheck("N0CALL-B>APRS,DSTAR*:/250000h5130.44ND00007.67W&\r"),
         sentenceWithCheck("N0CALL-B>APRS,DSTAR*:/250000h5130.44ND00007.67W&\r"), true, false,
         "no time of day as HHMMSSh"},
        {"a time in days, hours and minutes",
         sentenceWithCheck("N0CALL-B>APRS,DSTAR*:/123456z5130.44ND00007.67W&\r"),
         sentenceWithCheck("N0CALL-B>APRS,DSTAR*:/123456z5130.44ND00007.67W&\r"), true, false,
         "no time of day as HHMMSSh"},
        {"60 minutes", sentenceWithCheck("N0CALL-B>APRS,DSTAR*:/123456h5160.00ND00007.67W&\r"),
         sentenceWithCheck("N0CALL-B>APRS,DSTAR*:/123456h5160.00ND00007.67W&\r"), true, false,
         "no latitude as DDMM.mmN"},
        {"beyond the pole", sentenceWithCheck("N0CALL-B>APRS,DSTAR*:/123456h9000.01ND00007.67W&\r"),
         sentenceWithCheck("N0CALL-B>APRS,DSTAR*:/123456h9000.01ND00007.67W&\r"), true, false,
         "no latitude as DDMM.mmN"},
        {"an ambiguous latitude", sentenceWithCheck("N0CALL-B>APRS,DSTAR*:/123456h51  .  ND00007.67W&\r"),
         sentenceWithCheck("N0CALL-B>APRS,DSTAR*:/123456h51  .  ND00007.67W&\r"), true, false,
         "no latitude as DDMM.mmN"},
        {"east for north", sentenceWithCheck("N0CALL-B>APRS,DSTAR*:/123456h5130.44ED00007.67W&\r"),
         sentenceWithCheck("N0CALL-B>APRS,DSTAR*:/123456h5130.44ED00007.67W&\r"), true, false,
         "no latitude as DDMM.mmN"},
        {"beyond the date line", sentenceWithCheck("N0CALL-B>APRS,DSTAR*:/123456h5130.44ND18000.01W&\r"),
         sentenceWithCheck("N0CALL-B>APRS,DSTAR*:/123456h5130.44ND18000.01W&\r"), true, false,
         "no longitude as DDDMM.mmE"},
        {"no symbol code", sentenceWithCheck("N0CALL-B>APRS,DSTAR*:/123456h5130.44ND00007.67W\r"),
         sentenceWithCheck("N0CALL-B>APRS,DSTAR*:/123456h5130.44ND00007.67W\r"), true, false,
         "no symbol code"},
        {"cut after the latitude", sentenceWithCheck("N0CALL-B>APRS,DSTAR*:/123456h5130.44N\r"),
         sentenceWithCheck("N0CALL-B>APRS,DSTAR*:/123456h5130.44N\r"), true, false,
         "no longitude as DDDMM.mmE"},
    };
    for (const Row& row : rows) {
        const DprsReading reading = readDprsSentence(row.gpsData);
        EXPECT_EQ(reading.sentence, row.sentence) << row.name;
        EXPECT_EQ(reading.crcHolds, row.crcHolds) << row.name;
        EXPECT_EQ(reading.report != nullptr, row.position) << row.name << ": " << reading.reason;
        // An empty reason means that the row leaves it unchecked, as the one with a check value
        // off by one bit does.
        if (!row.reason.empty()) {
            EXPECT_EQ(reading.reason, row.reason) << row.name;
        }
    }
}

TEST(DprsSentence, SaysWhichCheckValueFailed)
{
    // 0000 is a well-formed check value, so the reading gets as far as comparing it, and the
    // reason names both values. The message takes 57 characters, which fits in expected with its
    // terminating NUL.
    const std::string checked = "N0CALL-B>APRS,DSTAR*:/123456h5130.44ND00007.67W&\r";
    char expected[80];
    std::snprintf(expected, sizeof expected, "the D-PRS sentence's check value 0000 is not its CRC %04X",
                  static_cast<unsigned>(x25BitByBit(checked)));
    EXPECT_EQ(readDprsSentence("$$CRC0000," + checked).reason, expected);
}

TEST(DprsSentence, ReadsARadiosPositionWithoutATime)
{
    // "=" announces a position without a time, so secondsOfDay is -1, which no time of day can be.
    // 4903.50S is 49 * 6000 + 350 hundredths of a minute, negative for south, and the table "/"
    // and code ">" from either side of the longitude are joined again as "/>".
    const DprsReading reading =
        readDprsSentence(sentenceWithCheck("DL1ABC-A>API510,DSTAR*:=4903.50S/07201.75E>Mobile\r"));
    ASSERT_NE(reading.report, nullptr) << reading.reason;
    EXPECT_EQ(reading.report->source, "DL1ABC-A");
    EXPECT_EQ(reading.report->secondsOfDay, -1);
    EXPECT_EQ(reading.report->station,
              (StationPosition{at(-(49 * 6000 + 350), 72 * 6000 + 175), "/>", "Mobile"}));
}

} // namespace

} // namespace dstar
