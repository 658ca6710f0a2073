/*
 * Compares parameterLine's output, character by character, with lines written out by hand. Frames
 * are built by frameOf from plain lists, and toneFrame adds a tone to one without harmonics; a
 * single table then covers the frame kinds, the rounding and the empty arrays.
 */
#include "dsvtdump/parameter_line.h"

#include <gtest/gtest.h>

namespace dstar {

namespace {

// The harmonic count comes from amplitudes, so voiced must hold at least as many entries.
DecodedVoiceFrame frameOf(VoiceFrameKind kind, double f0, std::vector<bool> voiced,
                          std::vector<double> amplitudes, double gain, int errors)
{
    DecodedVoiceFrame frame;
    frame.kind = kind;
    frame.correctedBits = errors;
    frame.parameters.f0Hz = f0;
    frame.parameters.harmonics = int(amplitudes.size());
    for (size_t l = 0; l < amplitudes.size(); ++l) {
        // Shifts the lists, which count from 0, to the decoder's arrays, which count from 1.
        frame.parameters.voiced[l + 1] = voiced[l];
        frame.parameters.amplitudes[l + 1] = amplitudes[l];
    }
    frame.parameters.gain = gain;
    return frame;
}

DecodedVoiceFrame toneFrame()
{
    DecodedVoiceFrame frame = frameOf(VoiceFrameKind::Tone, 1875, {}, {}, 0, 1);
    // parameterLine derives "hz" from this index through toneHz, and "f0" from the 1875 passed
    // above, so the two are checked separately.
    frame.tone.index = 60;
    frame.tone.volume = 232;
    return frame;
}

// Lines as ambe-judge -P prints them with printf: "%.3f" for f0, "%.6g" for
// the amplitudes and the gain.
TEST(ParameterLine, IsTheLineAmbeJudgePrintsOfTheSameParameters)
{
    struct Case {
        std::string name;
        size_t frame;
        DecodedVoiceFrame decoded;
        std::string line;
    };
    // Values are picked for the edges of the formats: 99.9996 rounds up to 100.000, 0.000123456789
    // stays in plain decimals with six digits, while 2e-7 and 12345678.9 turn to exponents. The
    // row "a tone" has kind Tone but tone index 0, so its line has no "tone" object.
    const std::vector<Case> cases = {
        {"speech", 0,
         frameOf(VoiceFrameKind::Speech, 123.45678, {true, true, false}, {1.5, 0.000123456789, 2e-7}, 3.25,
                 0),
         "{\"frame\":0,\"f0\":123.457,\"harmonics\":3,\"voiced\":[1,1,0],\"amplitudes\":[1.5,0.000123457,2e-07],"
         "\"gain\":3.25,\"errors\":0,\"kind\":\"speech\"}"},
        {"a repeat with errors", 41, frameOf(VoiceFrameKind::Repeat, 250, {false}, {12345678.9}, -0.5, 7),
         "{\"frame\":41,\"f0\":250.000,\"harmonics\":1,\"voiced\":[0],\"amplitudes\":[1.23457e+07],"
         "\"gain\":-0.5,\"errors\":7,\"kind\":\"repeat\"}"},
        {"no harmonics", 7, frameOf(VoiceFrameKind::Mute, 0, {}, {}, 0, 0),
         "{\"frame\":7,\"f0\":0.000,\"harmonics\":0,\"voiced\":[],\"amplitudes\":[],\"gain\":0,\"errors\":0,"
         "\"kind\":\"mute\"}"},
        {"an erasure", 1, frameOf(VoiceFrameKind::Erasure, 99.9996, {true}, {1}, 1, 12),
         "{\"frame\":1,\"f0\":100.000,\"harmonics\":1,\"voiced\":[1],\"amplitudes\":[1],\"gain\":1,\"errors\":12,"
         "\"kind\":\"erasure\"}"},
        {"a tone", 2, frameOf(VoiceFrameKind::Tone, 1000, {true, false}, {0.1, 0.2}, 2, 0),
         "{\"frame\":2,\"f0\":1000.000,\"harmonics\":2,\"voiced\":[1,0],\"amplitudes\":[0.1,0.2],\"gain\":2,"
         "\"errors\":0,\"kind\":\"tone\"}"},
        {"a sounded tone", 3, toneFrame(),
         "{\"frame\":3,\"f0\":1875.000,\"harmonics\":0,\"voiced\":[],\"amplitudes\":[],"
         "\"gain\":0,\"errors\":1,\"tone\":{\"index\":60,\"hz\":1875.00,\"volume\":232},\"kind\":\"tone\"}"},
    };
    for (const Case& row : cases)
        EXPECT_EQ(parameterLine(row.frame, row.decoded), row.line) << row.name;
}

} // namespace

} // namespace dstar
