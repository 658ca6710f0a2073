/*
 * Checks both renderings against tables of bytes and expected text, naming the row when one
 * differs. The calls go through the container templates, which pass data and size on to the
 * pointer versions.
 */
#include "link/hex_text.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace dstar {

namespace {

TEST(HexText, ShowsEachByteAsTwoUpperCaseDigitsWithOneSpaceBetween)
{
    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* text;
    };
    // 0x05 shows that a leading zero is kept, and the empty row that no stray space appears.
    const Row rows[] = {
        {"none", {}, ""},
        {"one, below 0x10", {0x05}, "05"},
        {"the lowest and the highest", {0x00, 0xFF}, "00 FF"},
        {"letters in upper case", {0xAB, 0xCD, 0xEF}, "AB CD EF"},
        {"a link packet's magic", {'D', 'S', 'V', 'T'}, "44 53 56 54"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(spacedHex(row.bytes), row.text) << row.name;
    // A std::array goes through the same template as the vectors above.
    const std::array<uint8_t, 2> field = {0x12, 0x9A};
    EXPECT_EQ(spacedHex(field), "12 9A");
}

TEST(HexText, ShowsPrintableBytesAsThemselvesAndEveryOtherAsADot)
{
    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* text;
    };
    // 0x1F and 0x7F lie just outside the printable range, 0x20 and 0x7E on its edges.
    const Row rows[] = {
        {"none", {}, ""},
        {"a link packet's magic", {'D', 'S', 'V', 'T'}, "DSVT"},
        {"the first and last printable", {0x20, 0x7E}, " ~"},
        {"controls, DEL and bytes above it", {0x00, 0x1F, 0x7F, 0x80, 0xE9, 0xFF}, "......"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(dottedText(row.bytes), row.text) << row.name;
}

} // namespace

} // namespace dstar
