/*
 * Checks UTF-8 decoding against tables of byte strings chosen at the edges of the encoding: the
 * length of the first sequence, whether a whole text is well formed, and the code point of one
 * sequence. A length of 0 stands for a malformed or truncated sequence. A loop walks each table
 * and adds the row's name to a failure, so a new case needs only a new row.
 */
#include "link/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dstar {

namespace {

// On the heap and no larger than given, so that a memory checker sees a read
// beyond the bytes at hand.
size_t lengthOf(const std::string& bytes)
{
    // A std::string keeps a nul after its last byte, so a read one too far would land in valid
    // memory there.
    const std::vector<uint8_t> held(bytes.begin(), bytes.end());
    return utf8SequenceLength(held.data(), held.size());
}

TEST(Utf8, GivesTheLengthOfAWellFormedSequenceAndNoneForAnyOther)
{
    struct Row {
        const char* name;
        std::string bytes; // all of them at hand
        size_t length;
    };
    // Some literals are split because a hex escape takes every hex digit after it: "\xC3A" would
    // be one escape, not C3 and the letter A. The nul needs the count constructor, since a string
    // made from a literal ends at its first nul. Several rows turn on the second byte: E0 9F BF
    // would give 0x7C0 + 0x3F = 0x7FF, which fits two bytes, and ED A0 80 gives 0xD000 + 0x800 =
    // 0xD800, a surrogate.
    const Row rows[] = {
        {"ASCII", "A", 1},
        {"a nul", std::string(1, '\0'), 1},
        {"DEL, the last byte of one", "\x7F", 1},
        {"only the first sequence counts",
         "\xC3\xA9"
         "A",
         2},
        {"a continuation byte alone, the lowest", "\x80", 0},
        {"a continuation byte alone, the highest", "\xBF", 0},
        {"lead C0: an overlong form of U+0000", "\xC0\x80", 0},
        {"lead C1: an overlong form of U+007F", "\xC1\xBF", 0},
        {"U+0080, the first of two bytes", "\xC2\x80", 2},
        {"U+07FF, the last of two bytes", "\xDF\xBF", 2},
        {"two bytes, the second not a continuation",
         "\xC3"
         "A",
         0},
        {"two bytes, cut short", "\xC3", 0},
        {"U+07FF in three bytes: overlong", "\xE0\x9F\xBF", 0},
        {"U+0800, the first of three bytes", "\xE0\xA0\x80", 3},
        {"U+D7FF, the last before the surrogates", "\xED\x9F\xBF", 3},
        {"U+D800, the first surrogate", "\xED\xA0\x80", 0},
        {"U+DFFF, the last surrogate", "\xED\xBF\xBF", 0},
        {"U+E000, the first after the surrogates", "\xEE\x80\x80", 3},
        {"U+FFFF, the last of three bytes", "\xEF\xBF\xBF", 3},
        {"three bytes, the third not a continuation",
         "\xE2\x82"
         "A",
         0},
        {"three bytes, cut short", "\xE2\x82", 0},
        {"U+FFFF in four bytes: overlong", "\xF0\x8F\xBF\xBF", 0},
        {"U+10000, the first of four bytes", "\xF0\x90\x80\x80", 4},
        {"U+1F600", "\xF0\x9F\x98\x80", 4},
        {"U+10FFFF, the last code point", "\xF4\x8F\xBF\xBF", 4},
        {"U+110000, beyond the last", "\xF4\x90\x80\x80", 0},
        {"four bytes, the fourth not a continuation",
         "\xF0\x9F\x98"
         "A",
         0},
        {"four bytes, cut short", "\xF0\x9F\x98", 0},
        {"lead F5: beyond U+10FFFF", "\xF5\x80\x80\x80", 0},
        {"lead F7", "\xF7\xBF\xBF\xBF", 0},
        {"lead F8: a five-byte form", "\xF8\x88\x80\x80\x80", 0},
        {"lead FC: a six-byte form", "\xFC\x84\x80\x80\x80\x80", 0},
        {"lead FE", "\xFE\x80", 0},
        {"lead FF", "\xFF\x80", 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(lengthOf(row.bytes), row.length) << row.name;
}

TEST(Utf8, ReadsNoByteBeyondThoseAtHand)
{
    // A well-formed sequence beyond what is at hand is cut short.
    const std::string bytes = "\xF0\x9F\x98\x80";
    // Tries 1, 2 and 3 of the four bytes. The lead F0 calls for four each time, so only the count
    // at hand can give 0.
    for (size_t available = 1; available < bytes.size(); ++available)
        EXPECT_EQ(lengthOf(bytes.substr(0, available)), 0u) << available << " bytes at hand";
}

TEST(Utf8, TellsWhetherAWholeTextIsWellFormed)
{
    struct Row {
        const char* name;
        std::string text;
        bool utf8;
    };
    // Each malformed text starts with well-formed ASCII, so a check of the first sequence alone
    // would wrongly accept it.
    const Row rows[] = {
        {"empty", "", true},
        {"ASCII", "N0CALL B", true},
        {"one to four bytes", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true},
        {"a Latin-1 byte", "caf\xE9", false},
        {"a bad byte at the end", "abc\xFF", false},
        {"a sequence cut short at the end", "abc\xE2\x82", false},
        {"a lead byte F5 inside", "a\xF5\x80\x80\x80z", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(isUtf8(row.text), row.utf8) << row.name;
}

TEST(Utf8, GivesTheCodePointOfEachLengthAtItsEdges)
{
    struct Row {
        const char* name;
        std::string bytes;
        uint32_t character;
    };
    const Row rows[] = {
        {"a nul", std::string(1, '\0'), 0},
        {"the last of one byte", "\x7F", 0x7F},
        {"the first of two bytes", "\xC2\x80", 0x80},
        {"an e with an acute accent", "\xC3\xA9", 0xE9},
        {"the last of two bytes", "\xDF\xBF", 0x7FF},
        {"the first of three bytes", "\xE0\xA0\x80", 0x800},
        {"a kana", "\xE3\x81\x93", 0x3053},
        {"the last of three bytes", "\xEF\xBF\xBF", 0xFFFF},
        {"the first of four bytes", "\xF0\x90\x80\x80", 0x10000},
        {"the last code point", "\xF4\x8F\xBF\xBF", 0x10FFFF},
    };
    for (const Row& row : rows) {
        const std::vector<uint8_t> held(row.bytes.begin(), row.bytes.end());
        // ASSERT_EQ ends the test on a mismatch, so utf8CodePoint gets only a sequence whose
        // length was confirmed. For E3 81 93 it must give 0x3000 + 0x40 + 0x13 = 0x3053.
        ASSERT_EQ(utf8SequenceLength(held.data(), held.size()), held.size()) << row.name;
        EXPECT_EQ(utf8CodePoint(held.data(), held.size()), row.character) << row.name;
    }
}

} // namespace

} // namespace dstar
