#ifndef SKERRIN_FIRST_LINE_H
#define SKERRIN_FIRST_LINE_H

#include <cstddef>
#include <string>

#include <wx/string.h>

namespace dstar {

// The first line of a message file, gathered from the file's bytes as they are
// read: add them until it needs no more (its line end came, or BOUND bytes), or
// until the file ends. The encoding is the library's detection on those bytes:
// a byte-order mark (UTF-8, UTF-16, UTF-32), else UTF-8 when they are valid in
// it, else Latin-1. A line longer than BOUND is cut there, on a whole character.
class FirstLine {
public:
    // Far more than the 20 characters of a message, and little memory.
    static constexpr size_t BOUND = 64 * 1024;

    FirstLine();

    // Takes what it needs of length bytes; true while it needs more of them.
    bool add(const char* bytes, size_t length);
    bool needsMore() const { return lineLength == NOT_YET; }
    // The bytes held: never more than BOUND.
    size_t size() const { return held.size(); }

    // The line, without its line end, from what was added; to be asked once no
    // more is needed or the file has ended. Bytes that cannot be decoded give an
    // empty line, as the library gives for a whole file.
    wxString text() const;
    // Where the line or its line end, in a file with a byte-order mark, holds a
    // code unit that the mark's encoding does not allow (a UTF-16 surrogate without
    // its pair, a byte that UTF-8 never has, a sequence cut short by the file's end):
    // its offset from the file's first byte, and the encoding's name. False when
    // every unit is valid, and always for a file without a mark, which is read as
    // UTF-8 where it is valid in it and as Latin-1 elsewhere.
    bool findBadUnit(size_t& offset, std::string& encoding) const;

private:
    static constexpr size_t NOT_YET = size_t(-1);

    void look();
    size_t lineEnd() const { return needsMore() ? held.size() : lineLength; }

    std::string held;
    size_t scanned;    // the bytes looked at for a line end
    size_t lineLength; // the bytes of the line and its line end, once known
};

} // namespace dstar

#endif
