#ifndef FUZZ_SAY_SAY_FUZZ_H
#define FUZZ_SAY_SAY_FUZZ_H

// Drives the text of daplow -say over arbitrary bytes, as a fuzzer hands them
// out: the bytes as the text, prepared for speech in every language daplow
// speaks (checked and normalised) and spoken by SpeechSynthesis, a piece at a
// time, through an engine that counts what it is given. Aborts with a line on
// standard error when a text is refused otherwise than daplow's rules say
// (empty, not UTF-8 at its first bad character, a control character at its
// first, only spaces, longer than MAX_SPOKEN_CHARACTERS once normalised), when
// the refusal of the text differs between languages but for its length, when a
// text taken is not spoken as a text daplow takes (UTF-8, no control character,
// not only spaces, at most MAX_SPOKEN_CHARACTERS), when its pieces do not make
// it up again each within PIECE_BYTES and whole characters, when the samples
// read are not those the engine made, when English leaves a number in digits,
// or when a language whose engine reads numbers changes a text without digits
// other than by its spaces.

#include <cstddef>
#include <cstdint>

namespace dstar {

void fuzzSpokenText(const uint8_t* data, size_t size);

} // namespace dstar

#endif
