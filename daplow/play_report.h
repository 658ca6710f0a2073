#ifndef DAPLOW_PLAY_REPORT_H
#define DAPLOW_PLAY_REPORT_H

#include <cstddef>
#include <string>

#include <wx/arrstr.h>

#include "daplow/input_sequence.h"

namespace dstar {

// What daplow says where its files do not all play, each line without the
// program's name before it and the end of the line after it; its man page says
// what each means. fileNames: the files as given, in their order.

// Why nothing is played, as the line before the fixed refusal: the file that
// cannot be opened or played, quoted, and why. looksLikeAnOption:
// its argument begins with -, which only a file's name can there.
std::string refusalOf(const InputFailure& failure, const wxArrayString& fileNames, bool looksLikeAnOption);
// Why the stream ended before its end: the text or the file it ended at.
std::string earlyEndOf(const InputFailure& failure, const wxArrayString& fileNames);
// A position that went out in part: the frames it needs and those the stream held.
std::string positionShortfallOf(size_t framesNeeded, size_t framesLaidOver);

} // namespace dstar

#endif
