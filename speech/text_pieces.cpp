#include "speech/text_pieces.h"

#include <cstdint>

namespace dstar {

namespace {

bool endsSentence(char c)
{
    return c == '.' || c == '!' || c == '?';
}
bool endsClause(char c)
{
    return c == ',' || c == ';' || c == ':';
}
bool continuesCharacter(char c)
{
    return (uint8_t(c) & 0xC0) == 0x80;
}

} // namespace

size_t pieceEnd(const std::string& text, size_t from, size_t limit)
{
    if (limit < 1)
        limit = 1;
    const size_t last = text.size() - from <= limit ? text.size() : from + limit;
    // The first end of a sentence: its mark followed by a space or the end.
    for (size_t at = from; at < last; ++at)
        if (endsSentence(text[at]) && (at + 1 == text.size() || text[at + 1] == ' '))
            return at + 1;
    if (last == text.size())
        return last;
    // Too long a sentence: after its last comma within the limit, else its last
    // space, else at a character's start.
    for (size_t at = last; at > from + 1; --at)
        if (endsClause(text[at - 1]) && text[at] == ' ')
            return at;
    for (size_t at = last; at > from + 1; --at)
        if (text[at - 1] == ' ')
            return at;
    size_t at = last;
    while (at > from + 1 && continuesCharacter(text[at]))
        --at;
    return at;
}

} // namespace dstar
