#include "speech/speech_synthesis.h"

#include <gtest/gtest.h>

#include "audio/frame_reader.h"
#include "speech/text_normalisation.h"

#include <cmath>
#include <string>
#include <vector>

namespace dstar {

namespace {

// The measures of one whole speech. samples divided by rate gives its seconds; largestHeld is a
// count of samples too, so it converts the same way.
struct Spoken {
    int rate = 0;
    size_t samples = 0;
    double peak = 0;
    double rms = 0;
    size_t largestHeld = 0;
};

// Reads the whole speech in reads of an odd size, keeping only its measures.
bool speak(const std::string& text, const std::string& code, Spoken& spoken, std::string& reason)
{
    std::unique_ptr<SpeechSynthesis> synthesis = SpeechSynthesis::open(text, code, reason);
    if (!synthesis)
        return false;
    spoken.rate = synthesis->sampleRate();
    std::vector<float> chunk(1237);
    double energy = 0;
    size_t count = 0;
    while ((count = synthesis->read(chunk.data(), chunk.size())) > 0) {
        for (size_t i = 0; i < count; ++i) {
            EXPECT_LE(std::fabs(chunk[i]), 1.0f);
            spoken.peak = std::max(spoken.peak, double(std::fabs(chunk[i])));
            energy += double(chunk[i]) * chunk[i];
        }
        spoken.samples += count;
        if (count < chunk.size())
            break;
    }
    EXPECT_EQ(synthesis->read(chunk.data(), chunk.size()), 0u) << "the end stays the end";
    EXPECT_FALSE(synthesis->failed(reason)) << reason;
    spoken.rms = spoken.samples > 0 ? std::sqrt(energy / double(spoken.samples)) : 0;
    spoken.largestHeld = synthesis->largestHeld();
    return true;
}

// What a text speaks for is known only as it is spoken: its speech ends at 30
// minutes, told as a failure, where there is more to say; a text that speaks for
// 30 minutes exactly is whole. An engine of one second a sentence, at 100 Hz.
TEST(SpeechSynthesis, EndsTheSpeechAtItsLongestWhereThereIsMoreToSay)
{
    constexpr int RATE = 100;
    struct Row {
        const char* name;
        size_t sentences;
        size_t samples;
        bool failed;
    };
    const Row rows[] = {
        {"30 minutes", LONGEST_SPOKEN_SECONDS, LONGEST_SPOKEN_SECONDS * RATE, false},
        {"a second more", LONGEST_SPOKEN_SECONDS + 1, LONGEST_SPOKEN_SECONDS * RATE, true},
        {"an hour", 2 * LONGEST_SPOKEN_SECONDS, LONGEST_SPOKEN_SECONDS * RATE, true},
    };
    for (const Row& row : rows) {
        std::string text;
        for (size_t i = 0; i < row.sentences; ++i)
            text += "w. ";
        size_t spokenPieces = 0;
        SpeechSynthesis synthesis(
            std::make_unique<SpeechEngine>(
                RATE,
                [&spokenPieces](const std::string&, std::vector<float>& samples, std::string&) {
                    ++spokenPieces;
                    samples.resize(samples.size() + RATE, 0.5f);
                    return true;
                }),
            text);
        std::vector<float> chunk(1237);
        size_t samples = 0;
        while (size_t count = synthesis.read(chunk.data(), chunk.size()))
            samples += count;
        EXPECT_EQ(samples, row.samples) << row.name;
        std::string reason;
        EXPECT_EQ(synthesis.failed(reason), row.failed) << row.name;
        EXPECT_EQ(reason,
                  row.failed ? "it speaks for longer than 30 minutes, the longest stream that daplow sends"
                             : "")
            << row.name;
        EXPECT_LE(spokenPieces, LONGEST_SPOKEN_SECONDS + 1) << row.name << ": spoken past the limit";
    }
}

#ifdef SPEECH_UNAVAILABLE

TEST(SpeechSynthesis, RefusesToSpeakInABuildWithoutEnginesSayingWhy)
{
    Spoken spoken;
    std::string reason;
    EXPECT_FALSE(speak("net tonight at eight", "en", spoken, reason));
    EXPECT_NE(reason.find("no speech engine"), std::string::npos) << reason;
}

#else

// The bounds are wide because pace differs between voices: they catch silence, a cut-off text or a
// wrong sample rate, not the quality of the speech.
TEST(SpeechSynthesis, SpeaksASentenceOfPlausibleLengthInEveryLanguage)
{
    struct Row {
        std::string code;
        std::string text;
    };
    // Each some two to six seconds of speech at a normal pace.
    const std::vector<Row> rows = {
        {"en", "net tonight at 19:59 on 439.975 with N0CALL"},
        {"de", "Das Netz beginnt heute um acht Uhr"},
        {"fr", "Le réseau commence ce soir à huit heures"},
        {"nl", "Het net begint vanavond om acht uur"},
        {"it", "La rete inizia stasera alle otto"},
        {"es", "La red comienza esta noche a las ocho"},
        {"ja", "こんばんは、きょうの ねっと は はちじ から です"},
    };
    for (const Row& row : rows) {
#ifdef EMULATOR_HIDES_ESPEAK_DATA
        // Through qemu-user for 32 bits espeak-ng finds neither its data (a
        // stat outside the emulator's prefix) nor its voices (a folder listed).
        if (row.code != "en")
            continue;
#endif
        Spoken spoken;
        std::string reason;
        ASSERT_TRUE(speak(row.text, row.code, spoken, reason)) << row.code << ": " << reason;
        ASSERT_GT(spoken.rate, 0) << row.code;
        const double seconds = double(spoken.samples) / spoken.rate;
        EXPECT_GT(seconds, 1.5) << row.code;
        EXPECT_LT(seconds, 12.0) << row.code;
        EXPECT_GT(spoken.peak, 0.1) << row.code << ": speech, not silence";
        // The peak alone could come from a single click; the mean level shows that there is sound
        // through the speech.
        EXPECT_GT(spoken.rms, 0.01) << row.code;
    }
}

TEST(SpeechSynthesis, SpeaksTheNormalisedTextNotItsDigits)
{
    // "439.975" read as nine words takes longer than flite's own reading of it.
    Spoken digits, words;
    std::string reason;
    ASSERT_TRUE(speak("439.975", "en", digits, reason)) << reason;
    ASSERT_TRUE(speak("four hundred thirty nine point nine hundred seventy five", "en", words, reason))
        << reason;
    Spoken spelled;
    ASSERT_TRUE(speak("four three nine point nine seven five", "en", spelled, reason)) << reason;
    // Both texts reach the engine as the same words, since a whole part of three digits is read
    // digit by digit; the lengths may differ by 5 percent.
    EXPECT_NEAR(double(digits.samples), double(spelled.samples), 0.05 * double(spelled.samples));
}

TEST(SpeechSynthesis, HoldsOnePieceOfALongTextAtATime)
{
    std::string text;
    while (text.size() < 2000)
        text += "The net meets tonight at eight, on the repeater, with N0CALL as net control. ";
    Spoken spoken;
    std::string reason;
    ASSERT_TRUE(speak(text, "en", spoken, reason)) << reason;
    const double seconds = double(spoken.samples) / spoken.rate;
    // 2000 characters in 90 seconds would be about 22 a second, so an engine that dropped pieces
    // of the text would fall below this.
    EXPECT_GT(seconds, 90.0) << "2,000 characters are minutes of speech";
    // One piece of at most PIECE_BYTES characters: well under half a minute.
    EXPECT_LT(double(spoken.largestHeld) / spoken.rate, 30.0);
    // The longest piece must be under a fifth of the whole. For a speech of 100 seconds that is
    // 20, which is tighter than the 30 above.
    EXPECT_LT(spoken.largestHeld * 5, spoken.samples);
}

// As a sample source, through the reader of the encoder's frames, as a file is read.
TEST(SpeechSynthesis, IsTakenTo8kHzFramesAsAFileIs)
{
    std::string reason;
    Spoken native;
    ASSERT_TRUE(speak("net tonight at eight", "en", native, reason)) << reason;
    const double seconds = double(native.samples) / native.rate;

    FrameReader reader(SampleSource(SpeechSynthesis::open("net tonight at eight", "en", reason)), 8000, 160);
    std::vector<float> samples;
    float frame[160];
    while (reader.nextFrame(frame))
        samples.insert(samples.end(), frame, frame + 160);
    EXPECT_FALSE(reader.failed(reason)) << reason;
    // The same speech, at 8 kHz: as long, to the last frame filled out, and heard.
    EXPECT_NEAR(double(samples.size()) / 8000, seconds, 0.021);
    double energy = 0;
    for (float sample : samples)
        energy += double(sample) * sample;
    EXPECT_GT(std::sqrt(energy / double(samples.size())), 0.01);
}

// These rows are turned down by findLanguage or by the check of the text, both of which come
// before the engine opens, so the German row needs no espeak-ng data. The reasons are compared
// word for word because they are passed on unchanged.
TEST(SpeechSynthesis, RefusesBadTextAndUnknownLanguagesBeforeSpeaking)
{
    struct Row {
        std::string name;
        std::string text;
        std::string code;
        std::string reason;
    };
    const std::vector<Row> rows = {
        {"empty", "", "en", "the text to say is empty"},
        {"spaces", "   ", "de", "the text to say holds only spaces"},
        {"unknown language", "hello", "xx",
         "unknown language \"xx\": the known ones are en, de, fr, nl, it, es, ja"},
    };
    for (const Row& row : rows) {
        std::string reason;
        EXPECT_EQ(SpeechSynthesis::open(row.text, row.code, reason), nullptr) << row.name;
        EXPECT_EQ(reason, row.reason) << row.name;
    }
}

#endif

} // namespace

} // namespace dstar
