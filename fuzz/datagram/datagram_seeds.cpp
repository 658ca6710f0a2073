/*
 * Turns whole streams, damaged streams and plain junk into the byte layout that fuzzDatagrams cuts
 * up again, and gives each result a name. The helpers all write through appendFuzzDatagram, where
 * a datagram carries its own length and its gap since the one before, so finished inputs can be
 * joined end to end. datagramSeeds gathers them into the list that the corpus test compares with
 * the files in the repository, so a change to a helper or a constant here also calls for a
 * rewritten corpus.
 */
#include "fuzz/datagram/datagram_seeds.h"

#include "fuzz/datagram/datagram_fuzz.h"
#include "link/packet_layout.h"
#include "testing/damaged_voice.h"
#include "testing/test_streams.h"

namespace dstar {

namespace {

constexpr unsigned FRAME_GAP = 200;     // 20 ms in the input's units
constexpr unsigned SILENCE_GAP = 12000; // 1.2 s

// A stream from one sender, a frame period apart.
Bytes fromSender(unsigned sender, const std::vector<Arrival>& arrivals, unsigned drops = 0)
{
    Bytes input;
    // Only the packet bytes are taken from an arrival; its time in the input is the fixed gap. The
    // drops are repeated before every packet, not just the first.
    for (const Arrival& arrival : arrivals)
        appendFuzzDatagram(input, sender, FRAME_GAP, drops, arrival.packet);
    return input;
}

// Streams taken in turn, a packet of each, a frame period apart.
Bytes interleaved(const std::vector<std::pair<unsigned, std::vector<Arrival>>>& streams)
{
    Bytes input;
    // Round i takes packet i of each stream that still has one, and a round that finds none ends
    // the input. Half a frame period between packets keeps two streams at 20 ms each; three run at
    // 30 ms until the shortest is used up.
    for (size_t i = 0;; ++i) {
        bool any = false;
        for (const auto& stream : streams) {
            if (i < stream.second.size()) {
                appendFuzzDatagram(input, stream.first, FRAME_GAP / 2, 0, stream.second[i].packet);
                any = true;
            }
        }
        if (!any)
            return input;
    }
}

Bytes then(Bytes first, const Bytes& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

Bytes junk()
{
    Bytes input;
    appendFuzzDatagram(input, 0, 0, 0, Bytes());
    appendFuzzDatagram(input, 1, 10, 0, textBytes("not a packet"));
    appendFuzzDatagram(input, 2, 10, 0, textBytes("DSVT"));
    Bytes wrongKind = headerPacket();
    wrongKind[KIND_OFFSET] = 0x30;
    appendFuzzDatagram(input, 3, 10, 0, wrongKind);
    appendFuzzDatagram(input, 4, 10, 0, Bytes(1500, 0x44));
    return input;
}

Bytes cutPackets()
{
    Bytes input;
    const Bytes header = headerPacket();
    const Bytes frame = framePacket(0);
    for (const size_t length : {1, 4, 14, 15, 26, 55}) {
        // Odd lengths below a voice packet's cut the frame, the others the header: 4, 14 and 26
        // always come from the header.
        const Bytes& whole = length < VOICE_PACKET_LENGTH && length % 2 ? frame : header;
        appendFuzzDatagram(input, 0, FRAME_GAP, 0,
                           Bytes(whole.begin(), whole.begin() + std::min(length, whole.size())));
    }
    Bytes longFrame = frame;
    longFrame.push_back(0);
    appendFuzzDatagram(input, 0, FRAME_GAP, 0, longFrame);
    return input;
}

Bytes moreStreamsThanTheTableHolds()
{
    Bytes input;
    for (unsigned id = 1; id <= FUZZ_OPEN_STREAMS + 2; ++id)
        appendFuzzDatagram(input, 0, 10, 0, headerPacket(uint16_t(id)));
    // Goes back to stream 1 after six headers, two over the limit of four. The round below then
    // gives every id frame 1, so ids 2 to 6 are never sent a frame 0.
    appendFuzzDatagram(input, 0, 10, 0, framePacket(0, nullptr, 1));
    for (unsigned id = 1; id <= FUZZ_OPEN_STREAMS + 2; ++id)
        appendFuzzDatagram(input, 0, 10, 0, framePacket(1, nullptr, uint16_t(id)));
    return input;
}

Bytes aLongStream()
{
    std::vector<uint8_t> numbers;
    for (unsigned i = 0; i < 420; ++i) // 20 superframes: written as it goes
        numbers.push_back(uint8_t(i % 21));
    return fromSender(0, streamOf(numbers, true));
}

Bytes otherSlowData()
{
    std::vector<Arrival> arrivals = streamOf(numbersFrom(0, 4), true);
    // A GPS block (0x3x) in frames 1 and 2, the scrambling undone by hand.
    const uint8_t first[SLOW_DATA_LENGTH] = {0x35 ^ 0x70, 0x24 ^ 0x4F, 0x24 ^ 0x93};
    const uint8_t second[SLOW_DATA_LENGTH] = {0x24 ^ 0x70, 0x24 ^ 0x4F, 0x24 ^ 0x93};
    // Frame n stands at index n + 2. XOR is its own inverse, so once descrambled the two frames
    // read 0x35 and then five times 0x24.
    arrivals[3].packet = framePacket(1, first);
    arrivals[4].packet = framePacket(2, second);
    return fromSender(5, arrivals);
}

const StationPosition REPEATER = {{309044, -767}, "D&", "Repeater 439.975 -5"};

// A stream cut within its second superframe of GPS data.
Bytes aPositionCutShort()
{
    std::vector<FrameSlowData> slowData = positionSlowData({sentenceFrom(REPEATER)}, false);
    slowData.resize(slowData.size() - 12);
    std::vector<Arrival> arrivals = streamCarrying(slowData);
    arrivals.pop_back(); // no end frame either
    return fromSender(3, arrivals);
}

// Frames whose voice a decoder corrects, repeats and mutes, with two lost.
Bytes damagedVoice()
{
    std::vector<Arrival> arrivals = streamOf(numbersFrom(0, 12), true);
    const std::vector<Bytes> voice = damagedVoiceRun();
    for (size_t n = 0; n < voice.size() && n + 2 < arrivals.size() - 1; ++n)
        std::copy(voice[n].begin(), voice[n].end(), arrivals[n + 2].packet.begin() + VOICE_OFFSET);
    // Takes out indexes 5 and 6, which are frames 3 and 4. This has to follow the copying above,
    // which finds frame n at n + 2; the loop's bound also leaves the last packet as it was.
    arrivals.erase(arrivals.begin() + 5, arrivals.begin() + 7);
    return fromSender(7, arrivals);
}

} // namespace

// Names must differ: the corpus test keys a map by them, and the replay test expects at least as
// many files as there are seeds.
std::vector<DatagramSeed> datagramSeeds()
{
    const std::vector<Arrival> text = streamOf(numbersFrom(0, 20), true);
    std::vector<Arrival> headerLate = streamOf({0, 1, 2}, true);
    // Puts frame 0 in front, ahead of the packets that normally come before it.
    std::swap(headerLate[0], headerLate[2]);
    return {
        {"a-text-message", fromSender(0, text)},
        {"junk", junk()},
        {"cut-packets", cutPackets()},
        {"interleaved-streams",
         interleaved({{0, text},
                      {1, streamOf({5, 6, 8, 9}, true)},
                      {0, streamOf({0, 1}, false, headerPacket(0x0042))}})},
        {"the-same-stream-from-two-hosts", interleaved({{0, text}, {4, text}})},
        {"without-an-end",
         then(fromSender(2, streamOf({0, 1, 2, 3}, false)),
              [] {
                  // Time in an input moves only with a datagram's gap, so something must arrive
                  // after the silence for the driver to end the stream then rather than at the end
                  // of the input. It comes from another sender and is no packet, so it adds
                  // nothing to the stream.
                  Bytes late;
                  appendFuzzDatagram(late, 3, SILENCE_GAP, 0, textBytes("later"));
                  return late;
              }())},
        {"frames-before-the-header", fromSender(1, headerLate)},
        {"more-streams-than-the-table-holds", moreStreamsThanTheTableHolds()},
        {"drops-while-open", fromSender(6, streamOf(numbersFrom(0, 5), true), 3)},
        {"a-long-stream", aLongStream()},
        {"other-slow-data", otherSlowData()},
        {"a-position", fromSender(0, streamCarrying(positionSlowData({sentenceFrom(REPEATER)})))},
        {"a-position-with-a-bad-crc",
         fromSender(1, streamCarrying(positionSlowData({sentenceWithABadCrc(REPEATER)})))},
        {"a-position-cut-short", aPositionCutShort()},
        {"damaged-voice", damagedVoice()},
        {"two-positions-the-last-left-open",
         fromSender(2,
                    streamCarrying(positionSlowData(
                        {sentenceFrom({{0, 0}, "/-", ""}), sentenceFrom({{-540000, 1080000}, "\\>", "x"})},
                        false)))},
    };
}

} // namespace dstar
