#include "skerrin/first_line.h"

#include <algorithm>
#include <cstdint>

#include <wx/convauto.h>

#include "link/utf8.h"

namespace dstar {

namespace {

uint8_t byteAt(const std::string& bytes, size_t offset)
{
    return uint8_t(bytes[offset]);
}

// Where the characters begin after the byte-order mark, how many bytes each code
// unit has, and whether its first byte is the high one.
struct Units {
    size_t start;
    size_t size;
    bool bigEndian;
};

Units unitsOf(wxBOM bom)
{
    switch (bom) {
    case wxBOM_UTF32BE:
        return {4, 4, true};
    case wxBOM_UTF32LE:
        return {4, 4, false};
    case wxBOM_UTF16BE:
        return {2, 2, true};
    case wxBOM_UTF16LE:
        return {2, 2, false};
    case wxBOM_UTF8:
        return {3, 1, true};
    default:
        return {0, 1, true}; // UTF-8 or Latin-1: a line end is the byte 0A or 0D
    }
}

uint32_t unitAt(const std::string& bytes, size_t offset, const Units& units)
{
    uint32_t value = 0;
    for (size_t i = 0; i < units.size; ++i)
        value = value << 8 | byteAt(bytes, offset + (units.bigEndian ? i : units.size - 1 - i));
    return value;
}

// The length of bytes[0, length) without a character that the end cuts in two: the
// first half of a UTF-16 surrogate pair, or the start of a UTF-8 sequence.
size_t wholeCharacters(const std::string& bytes, size_t length, const Units& units)
{
    length = units.start + (length - units.start) / units.size * units.size;
    if (units.size == 2) {
        if (length >= units.start + 2) {
            const uint32_t last = unitAt(bytes, length - 2, units);
            if (last >= 0xD800 && last <= 0xDBFF)
                length -= 2;
        }
        return length;
    }
    if (units.size != 1)
        return length;
    size_t lead = length;
    size_t continuations = 0;
    while (continuations < 3 && lead > units.start && (byteAt(bytes, lead - 1) & 0xC0) == 0x80) {
        --lead;
        ++continuations;
    }
    if (lead == units.start)
        return length;
    const uint8_t first = byteAt(bytes, lead - 1);
    const size_t needed = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2;
    if (first >= 0xC0 && needed > continuations + 1)
        return lead - 1;
    return length;
}

const char* nameOf(wxBOM bom)
{
    switch (bom) {
    case wxBOM_UTF32BE:
        return "UTF-32BE";
    case wxBOM_UTF32LE:
        return "UTF-32LE";
    case wxBOM_UTF16BE:
        return "UTF-16BE";
    case wxBOM_UTF16LE:
        return "UTF-16LE";
    default:
        return "UTF-8";
    }
}

} // namespace

FirstLine::FirstLine() : scanned(0), lineLength(NOT_YET)
{
}

bool FirstLine::add(const char* bytes, size_t length)
{
    if (!needsMore())
        return false;
    held.append(bytes, std::min(length, BOUND - held.size()));
    look();
    return needsMore();
}

void FirstLine::look()
{
    // Once the library can tell whether there is a mark, more bytes never change
    // what it tells.
    const wxBOM bom = wxConvAuto::DetectBOM(held.data(), held.size());
    if (bom == wxBOM_Unknown)
        return;
    const Units units = unitsOf(bom);
    scanned = std::max(scanned, units.start);
    for (; scanned + units.size <= held.size(); scanned += units.size) {
        const uint32_t unit = unitAt(held, scanned, units);
        if (unit == '\n' || unit == '\r') {
            lineLength = scanned + units.size;
            return;
        }
    }
    if (held.size() == BOUND)
        lineLength = wholeCharacters(held, BOUND, units);
}

bool FirstLine::findBadUnit(size_t& offset, std::string& encoding) const
{
    const wxBOM bom = wxConvAuto::DetectBOM(held.data(), held.size());
    if (bom == wxBOM_Unknown || bom == wxBOM_None)
        return false;
    const Units units = unitsOf(bom);
    const size_t end = lineEnd();
    encoding = nameOf(bom);
    for (offset = units.start; offset < end;) {
        if (units.size == 1) {
            const size_t length =
                utf8SequenceLength(reinterpret_cast<const uint8_t*>(held.data()) + offset, end - offset);
            if (length == 0)
                return true;
            offset += length;
            continue;
        }
        if (offset + units.size > end)
            return true; // a unit cut short by the file's end
        const uint32_t unit = unitAt(held, offset, units);
        if (units.size == 4) {
            if (unit > 0x10FFFF || (unit >= 0xD800 && unit <= 0xDFFF))
                return true;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return true;
        } else if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (offset + 4 > end)
                return true;
            const uint32_t next = unitAt(held, offset + 2, units);
            if (next < 0xDC00 || next > 0xDFFF)
                return true;
            offset += 2;
        }
        offset += units.size;
    }
    return false;
}

wxString FirstLine::text() const
{
    const size_t length = lineEnd();
    if (length == 0)
        return wxString();
    const wxString decoded(held.data(), wxConvAuto(), length);
    return decoded.substr(0, decoded.find_first_of(wxS("\r\n")));
}

} // namespace dstar
