/*
 * Builds one JSON object as a string, field by field in a fixed order, from a decoded frame's
 * parameters, error count, tone and kind. Floating-point values go through append, which formats
 * them with printf rules; integers go through std::to_string.
 */
#include "dsvtdump/parameter_line.h"

#include <algorithm>
#include <cstdio>

namespace dstar {

namespace {

void append(std::string& text, const char* format, double value)
{
    // snprintf ends the text within the buffer, cutting whatever would pass 63 characters.
    char digits[64];
    std::snprintf(digits, sizeof digits, format, value);
    text += digits;
}

} // namespace

std::string parameterLine(size_t frame, const DecodedVoiceFrame& decoded)
{
    const VoiceParameters& parameters = decoded.parameters;
    // Bounds the two loops to the arrays; the "harmonics" field still prints the count as given.
    const int harmonics = std::clamp(parameters.harmonics, 0, AMBE_MAX_HARMONICS);
    std::string text = "{\"frame\":" + std::to_string(frame) + ",\"f0\":";
    append(text, "%.3f", parameters.f0Hz);
    text += ",\"harmonics\":" + std::to_string(parameters.harmonics) + ",\"voiced\":[";
    // Harmonics are numbered from 1, so entry 0 is skipped.
    for (int l = 1; l <= harmonics; ++l) {
        text += l > 1 ? "," : "";
        text += parameters.voiced[size_t(l)] ? "1" : "0";
    }
    text += "],\"amplitudes\":[";
    for (int l = 1; l <= harmonics; ++l) {
        text += l > 1 ? "," : "";
        append(text, "%.6g", parameters.amplitudes[size_t(l)]);
    }
    text += "],\"gain\":";
    append(text, "%.6g", parameters.gain);
    text += ",\"errors\":" + std::to_string(decoded.correctedBits);
    // Index 0 stands for no tone, whatever the frame's kind says.
    if (decoded.tone.index != 0) {
        text += ",\"tone\":{\"index\":" + std::to_string(decoded.tone.index) + ",\"hz\":";
        append(text, "%.2f", toneHz(decoded.tone.index));
        text += ",\"volume\":" + std::to_string(decoded.tone.volume) + "}";
    }
    text += std::string(",\"kind\":\"") + voiceFrameKindName(decoded.kind) + "\"}";
    return text;
}

} // namespace dstar
