#include "voice/golay.h"

#include <array>

namespace dstar {

namespace {

constexpr uint32_t GENERATOR = 0xC75; // x^11 + x^10 + x^6 + x^5 + x^4 + x^2 + 1

// The remainder of a polynomial of up to 23 terms divided by the generator.
uint32_t remainderOf(uint32_t value)
{
    for (int bit = GOLAY_WORD_BITS - 1; bit >= GOLAY_CHECK_BITS; --bit) {
        if (value & (1u << bit))
            value ^= GENERATOR << (bit - GOLAY_CHECK_BITS);
    }
    return value;
}

int countOnes(uint32_t value)
{
    int count = 0;
    for (; value != 0; value &= value - 1)
        ++count;
    return count;
}

// For each of the 2048 syndromes, the one pattern of at most 3 flipped bits
// that gives it: the code is perfect, so every syndrome has exactly one.
class ErrorPatterns {
public:
    ErrorPatterns()
    {
        for (int a = 0; a < GOLAY_WORD_BITS; ++a) {
            add(1u << a);
            for (int b = a + 1; b < GOLAY_WORD_BITS; ++b) {
                add((1u << a) | (1u << b));
                for (int c = b + 1; c < GOLAY_WORD_BITS; ++c)
                    add((1u << a) | (1u << b) | (1u << c));
            }
        }
    }

    uint32_t forSyndrome(uint32_t syndrome) const { return patterns_[syndrome]; }

private:
    void add(uint32_t pattern) { patterns_[remainderOf(pattern)] = pattern; }

    std::array<uint32_t, 1u << GOLAY_CHECK_BITS> patterns_{};
};

const ErrorPatterns& errorPatterns()
{
    static const ErrorPatterns patterns;
    return patterns;
}

} // namespace

uint32_t golayEncode(uint16_t data)
{
    const uint32_t shifted = static_cast<uint32_t>(data & 0xFFF) << GOLAY_CHECK_BITS;
    return shifted | remainderOf(shifted);
}

uint32_t golayEncodeExtended(uint16_t data)
{
    const uint32_t word = golayEncode(data);
    return (word << 1) | static_cast<uint32_t>(countOnes(word) & 1);
}

GolayDecoded golayDecode(uint32_t word)
{
    word &= (1u << GOLAY_WORD_BITS) - 1;
    const uint32_t pattern = errorPatterns().forSyndrome(remainderOf(word));
    GolayDecoded decoded;
    decoded.data = static_cast<uint16_t>((word ^ pattern) >> GOLAY_CHECK_BITS);
    decoded.correctedBits = countOnes(pattern);
    decoded.correctedDataBits = countOnes(pattern >> GOLAY_CHECK_BITS);
    return decoded;
}

GolayDecoded golayDecodeExtended(uint32_t word)
{
    GolayDecoded decoded = golayDecode(word >> 1);
    const bool parityHolds = (countOnes(word & 0xFFFFFF) & 1) == (decoded.correctedBits & 1);
    if (!parityHolds) {
        if (decoded.correctedBits < 3)
            ++decoded.correctedBits; // the parity bit itself was flipped
        else
            decoded.suspect = true;
    }
    return decoded;
}

} // namespace dstar
