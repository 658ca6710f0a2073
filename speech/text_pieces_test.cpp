/*
 * Cuts texts into pieces by calling pieceEnd repeatedly, each call starting where the last piece
 * ended, as a speaking engine's caller would. One test compares the pieces with tables of expected
 * cuts at small limits, the other joins the pieces of a long text to show that nothing is lost or
 * repeated.
 */
#include "speech/text_pieces.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace dstar {

namespace {

std::vector<std::string> piecesOf(const std::string& text, size_t limit)
{
    std::vector<std::string> pieces;
    for (size_t at = 0; at < text.size();) {
        const size_t end = pieceEnd(text, at, limit);
        EXPECT_GT(end, at) << text;
        EXPECT_LE(end - at, limit) << text;
        // The expectations above only record a failure; without this break a pieceEnd that did not
        // advance would loop for ever.
        if (end <= at)
            break;
        pieces.push_back(text.substr(at, end - at));
        at = end;
    }
    return pieces;
}

TEST(TextPieces, CutsAtSentencesThenCommasThenSpacesThenCharacters)
{
    struct Row {
        std::string name;
        std::string text;
        size_t limit;
        std::vector<std::string> pieces;
    };
    // Small limits force each fallback in turn. With limit 12, "one two, three four five" is cut
    // after the comma at byte 8, then after the space at byte 20, leaving "five". With limit 3 the
    // cut in the accented letters would fall inside the second one, so it moves back to byte 2.
    const std::vector<Row> rows = {
        {"one sentence", "net tonight.", 200, {"net tonight."}},
        {"no full stop", "net tonight", 200, {"net tonight"}},
        {"two sentences", "net tonight. at eight!", 200, {"net tonight.", " at eight!"}},
        {"a question", "who is on? N0CALL.", 200, {"who is on?", " N0CALL."}},
        {"a point inside a number is no end", "on 439.975 now. yes", 200, {"on 439.975 now.", " yes"}},
        {"a long sentence after its comma",
         "one two, three four five",
         12,
         {"one two,", " three four ", "five"}},
        {"a long sentence between words", "one two three four", 10, {"one two ", "three four"}},
        {"one long word", "abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"not inside a character", "\xc3\xa9\xc3\xa9\xc3\xa9", 3, {"\xc3\xa9", "\xc3\xa9", "\xc3\xa9"}},
        {"a sentence end beyond the limit", "one two three. four", 9, {"one two ", "three.", " four"}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(piecesOf(row.text, row.limit), row.pieces) << row.name;
}

TEST(TextPieces, KeepsEveryByteOfALongText)
{
    std::string text;
    // Mixes commas, full stops and plain spaces into some 2,300 bytes, so at least a dozen pieces
    // are needed at 200 bytes each.
    for (int i = 0; i < 300; ++i)
        text += "word" + std::to_string(i) + (i % 17 == 0 ? ", " : i % 29 == 0 ? ". " : " ");
    std::string joined;
    for (const std::string& piece : piecesOf(text, PIECE_BYTES))
        joined += piece;
    EXPECT_EQ(joined, text);
}

} // namespace

} // namespace dstar
