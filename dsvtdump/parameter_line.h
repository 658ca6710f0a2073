#ifndef DSVTDUMP_PARAMETER_LINE_H
#define DSVTDUMP_PARAMETER_LINE_H

#include <cstddef>
#include <string>

#include "voice/voice_decoder.h"

namespace dstar {

// dsvtdump -P's line of one decoded voice frame (frame: its number from 0), in
// the very form ambe-judge -P prints, so that the two compare line by line:
// {"frame":N,"f0":HZ,"harmonics":L,"voiced":[0 or 1 a harmonic],
//  "amplitudes":[M1,...,ML],"gain":G,"errors":E,"kind":K}
// f0 with 3 decimals, amplitudes and gain with 6 significant digits (%.6g).
// A frame that sounds a tone (or repeats one) has no harmonics, f0 the tone's,
// and before "kind" "tone":{"index":I,"hz":HZ,"volume":V}, which ambe-judge
// does not print.
std::string parameterLine(size_t frame, const DecodedVoiceFrame& decoded);

} // namespace dstar

#endif
