// A text to speak cut into pieces that an engine speaks one at a time: sentences,
// and a sentence longer than a piece may be cut after a comma, else between words,
// so that no piece's audio is held longer than its own few seconds.
#ifndef SPEECH_TEXT_PIECES_H
#define SPEECH_TEXT_PIECES_H

#include <cstddef>
#include <string>

namespace dstar {

// The longest piece, in bytes: some 12 seconds of speech.
constexpr size_t PIECE_BYTES = 200;

// Where the piece that starts at from ends (one past its last byte; text.size() at
// most), at most limit bytes on, never inside a UTF-8 character. The next piece
// starts there; spaces at its start are the engine's to skip.
size_t pieceEnd(const std::string& text, size_t from, size_t limit = PIECE_BYTES);

} // namespace dstar

#endif
