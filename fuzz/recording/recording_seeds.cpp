/*
 * Builds the fuzzer's named starting inputs in memory. Each entry chains calls on a recording
 * builder that yields the bytes of one file, sound or deliberately broken, and some entries join
 * several files with the separator at which fuzzRecordings cuts its input. The names serve as map
 * keys in the test and as file names in the corpus folder, so two entries must not share one.
 * After a change here the corpus has to be written again, because a test compares the folder with
 * this list.
 */
#include "fuzz/recording/recording_seeds.h"

#include <initializer_list>

#include "fuzz/recording/recording_fuzz.h"
#include "testing/damaged_voice.h"
#include "testing/recording_builder.h"

namespace dstar {

namespace {

// Recordings as one input: each after the one before, cut by the separator.
Bytes together(std::initializer_list<RecordingBuilder> recordings)
{
    Bytes input;
    // An empty input means that nothing was written yet, so three recordings get two separators
    // and none at either end.
    for (const RecordingBuilder& recording : recordings) {
        if (!input.empty())
            input.insert(input.end(), FILE_SEPARATOR, FILE_SEPARATOR + FILE_SEPARATOR_LENGTH);
        input.insert(input.end(), recording.bytes().begin(), recording.bytes().end());
    }
    return input;
}

// A record body: its prefix, then size payload bytes.
Bytes withPayload(Bytes prefix, size_t size)
{
    // prefix is a copy, so the caller can go on using its own bytes for other seeds.
    prefix.insert(prefix.end(), size, 0x5A);
    return prefix;
}

// Frames whose voice a decoder corrects, repeats and mutes, one lost, slow
// data after the voice as a recording has it.
Bytes damagedVoice()
{
    RecordingBuilder recording(16);
    recording.header();
    uint8_t number = 0;
    // Taken by value, since three bytes are appended to each voice before it becomes a record.
    for (Bytes voice : damagedVoiceRun()) {
        voice.insert(voice.end(), {0x16, 0x29, 0xF5});
        recording.data(number, voice);
        // After 3 the step is 2, so 4 is left out: 0, 1, 2, 3, 5 and so on, and 20 is followed by
        // 0.
        number = uint8_t((number + (number == 3 ? 2 : 1)) % 21);
    }
    return recording.bytes();
}

} // namespace

std::vector<RecordingSeed> recordingSeeds()
{
    // Also the first file of each joined input, so that those seeds differ only in what comes
    // after a good recording.
    const RecordingBuilder played = RecordingBuilder(6).header().frames(0, 5);
    RadioHeader routed;
    routed.flags[0] = 0x40;
    routed.your = "N0CALL L";
    // The body for length 15, the smallest; without its last byte it makes 14, and with 256
    // payload bytes 271, one more than a payload of 255 gives.
    const Bytes prefix = recordPrefix(0x20, 0);
    return {
        {"one-recording", played.bytes()},
        {"header-without-check-value",
         RecordingBuilder(3).header(routed, CheckValue::NONE).frames(0x10, 2).bytes()},
        {"header-check-value-swapped",
         RecordingBuilder(3).header(RadioHeader(), CheckValue::SWAPPED).frames(0, 2).bytes()},
        {"frames-before-the-header", RecordingBuilder(3).frames(0, 2).header().bytes()},
        {"second-header", RecordingBuilder(5).header().frames(0, 2).header().frames(2, 1).bytes()},
        {"record-cut-short", RecordingBuilder(3).header().frames(0, 2).cut(5).bytes()},
        {"lengths-at-the-bounds",
         RecordingBuilder(3).header().lengthAndPacket(15, prefix).record(0x20, 1, Bytes(255, 0x5A)).bytes()},
        // Lengths just out of range, each with the whole body it claims: a reader that
        // took them would read it all.
        {"length-below-the-smallest",
         RecordingBuilder(3)
             .header()
             .lengthAndPacket(14, Bytes(prefix.begin(), prefix.end() - 1))
             .data(1)
             .bytes()},
        {"length-above-the-largest",
         RecordingBuilder(3).header().lengthAndPacket(271, withPayload(prefix, 256)).data(1).bytes()},
        {"short-payloads",
         RecordingBuilder(3).record(0x10, 0, Bytes(20, 0x41)).record(0x20, 1, Bytes(3, 0x42)).bytes()},
        {"bad-signature", RecordingBuilder(3).header().data(0).lengthAndPacket(27, Bytes(27, 0x44)).bytes()},
        {"head-only", RecordingBuilder(0).bytes()},
        {"wrong-magic", RecordingBuilder::raw({'D', 'V', 'T', 'O', 'O', 'X', 0, 0, 0, 1}).header().bytes()},
        {"damaged-voice", damagedVoice()},
        {"several-recordings",
         together({played, RecordingBuilder(3).header().frames(5, 2),
                   RecordingBuilder(4).header(routed, CheckValue::NONE).frames(7, 3)})},
        {"later-recording-without-frames",
         together({played, RecordingBuilder(1).header(), RecordingBuilder(2).header().frames(5, 1)})},
        {"later-header-refused",
         together({played, RecordingBuilder(2).header(RadioHeader(), CheckValue::ZERO).frames(5, 1)})},
        {"later-recording-unreadable",
         together({played, RecordingBuilder::raw({'D', 'V'}), RecordingBuilder(2).header().frames(5, 1)})},
    };
}

} // namespace dstar
