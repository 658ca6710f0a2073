/*
 * Writes a decoded frame's parameters as one JSON line by adding text piece by piece, with printf
 * formats for the reals.
 */
#include "dsvtdump/parameter_line.h"

#include <cstdio>

namespace dstar {

namespace {

void append(std::string& text, const char* format, double value)
{
    char digits[64];
    std::snprintf(digits, sizeof digits, format, value);
    text += digits;
}

} // namespace

std::string parameterLine(size_t frame, const DecodedVoiceFrame& decoded)
{
    const VoiceParameters& parameters = decoded.parameters;
    // A negative count would turn into a huge size_t, so the loops see 0 instead, while the
    // harmonics field still prints the count as given.
    const size_t harmonics = size_t(parameters.harmonics > 0 ? parameters.harmonics : 0);
    std::string text = "{\"frame\":" + std::to_string(frame) + ",\"f0\":";
    append(text, "%.3f", parameters.f0Hz);
    text += ",\"harmonics\":" + std::to_string(parameters.harmonics) + ",\"voiced\":[";
    for (size_t l = 0; l < harmonics; ++l) {
        text += l > 0 ? "," : "";
        // A list shorter than the count is filled up with 0, so both arrays hold as many entries
        // as the loops run.
        text += l < parameters.voiced.size() && parameters.voiced[l] ? "1" : "0";
    }
    text += "],\"amplitudes\":[";
    for (size_t l = 0; l < harmonics; ++l) {
        text += l > 0 ? "," : "";
        append(text, "%.6g", l < parameters.amplitudes.size() ? parameters.amplitudes[l] : 0.0);
    }
    text += "],\"gain\":";
    append(text, "%.6g", parameters.gain);
    text += ",\"errors\":" + std::to_string(decoded.correctedBits) + ",\"kind\":\"" +
        voiceFrameKindName(decoded.kind) + "\"}";
    return text;
}

} // namespace dstar
