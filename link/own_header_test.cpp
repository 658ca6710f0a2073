/*
 * Checks each field of one header built by ownHeader, both those it fills and those it leaves
 * alone.
 */
#include "link/own_header.h"

#include <gtest/gtest.h>
#include <string>

namespace dstar {

namespace {

// N is deduced, so callsign and suffix fields both fit, and padding spaces stay in the comparison.
template <size_t N>
std::string textOf(const std::array<uint8_t, N>& field)
{
    return std::string(field.begin(), field.end());
}

TEST(OwnHeader, IsFromTheRepeaterWithTheSuffixInfoToEveryone)
{
    const std::unique_ptr<StreamHeader> header = ownHeader("N0CALL B");
    EXPECT_EQ(textOf(header->myCall), "N0CALL B");
    EXPECT_EQ(textOf(header->mySuffix), "INFO");
    EXPECT_EQ(textOf(header->yourCall), "CQCQCQ  ");
    // ownHeader sets no flags, so these zeros come from StreamHeader itself.
    EXPECT_EQ(header->flag1, 0x00);
    EXPECT_EQ(header->flag2, 0x00);
    EXPECT_EQ(header->flag3, 0x00);
    // The repeater fields are the stream sender's to fill.
    EXPECT_EQ(textOf(header->rpt1Call), "        ");
    EXPECT_EQ(textOf(header->rpt2Call), "        ");
}

} // namespace

} // namespace dstar
