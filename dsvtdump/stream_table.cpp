/*
 * Sorts datagrams into open streams and moves each stream through its report and writers until it
 * ends. A list holds the streams in the order they were last heard and a hash map finds them by
 * key; the two refer to the same entries and must change together. add passes a packet to the
 * report first and lets the report's counts decide what the writers get. The ways to end a stream
 * meet in finish, except after a failure or on discarding, and failWith makes the first failed
 * write stick.
 */
#include "dsvtdump/stream_table.h"

#include <algorithm>

#include "link/packet_layout.h"

namespace dstar {

namespace {

// Has to hold before the kind and the stream identifier are read from the bytes, as a datagram may
// be of any length, even empty.
bool isLinkPacket(const uint8_t* bytes, size_t length)
{
    return isPacketOfKind(bytes, length, PACKET_KIND_HEADER) ||
        isPacketOfKind(bytes, length, PACKET_KIND_VOICE);
}

uint64_t keyOf(const DatagramSender& sender, uint16_t streamId)
{
    return uint64_t(sender.address) << 32 | uint64_t(sender.port) << 16 | streamId;
}

} // namespace

std::string senderText(const DatagramSender& sender)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        text += std::to_string((sender.address >> shift) & 0xFF);
        text += shift > 0 ? '.' : ':';
    }
    return text + std::to_string(sender.port);
}

// The limit is at least 1: with 0, add would try to end the first stream of an empty list.
StreamTable::StreamTable(CaptureWriter* capture, size_t maxOpenStreams, VoiceWriter* voice)
    : writer(capture), voiceWriter(voice), limit(std::max<size_t>(1, maxOpenStreams)), began(0),
      datagramCount(0), strayCount(0), limitCount(0), latestDrops(0), failed(false)
{
}

bool StreamTable::add(const uint8_t* bytes, size_t length, const DatagramSender& sender, int64_t receivedNs,
                      int64_t heardNs, uint32_t kernelDrops, std::vector<FinishedStream>& finished,
                      std::string& error)
{
    if (failed)
        return failWith(failure, error);
    ++datagramCount;
    // Taken before this datagram's count is noted, so drops just ahead of a stream's first packet
    // are charged to it: with 4 known and 7 stamped on the packet, the stream starts from 4.
    const uint32_t dropsBefore = latestDrops;
    noteKernelDrops(kernelDrops);
    if (!isLinkPacket(bytes, length)) {
        ++strayCount;
        return true;
    }
    const uint16_t id = packetStreamId(bytes);
    const uint64_t key = keyOf(sender, id);
    auto found = byKey.find(key);
    Streams::iterator open;
    if (found != byKey.end()) {
        open = found->second;
        // splice moves the entry without invalidating iterators, so the one in byKey stays good.
        streams.splice(streams.end(), streams, open); // now the one heard last
    } else {
        if (streams.size() >= limit) {
            ++limitCount;
            if (!finish(streams.begin(), StreamEnd::LIMIT, finished, error))
                return false;
        }
        OpenStream stream;
        stream.key = key;
        stream.order = began++;
        stream.dropsBefore = dropsBefore;
        stream.stream.report.reset(new StreamReport(id));
        stream.stream.source = senderText(sender);
        if (writer != nullptr)
            stream.capture.reset(new StreamCapture);
        if (voiceWriter != nullptr) {
            stream.voice.reset(new VoiceCapture);
            voiceWriter->name(*stream.voice); // numbered in the order the streams began
        }
        open = streams.insert(streams.end(), std::move(stream));
        byKey.emplace(key, open);
    }
    open->lastNs = heardNs;

    StreamReport& report = *open->stream.report;
    const bool isHeader = bytes[KIND_OFFSET] == PACKET_KIND_HEADER;
    // The frame count tells whether the report took this packet as a frame: the writers get it
    // only if the count rose.
    const size_t framesBefore = report.facts().frames;
    report.add(bytes, length, receivedNs);
    // Comes before the writers are fed, so the end frame itself goes into neither file.
    if (report.facts().ended)
        return finish(open, StreamEnd::END_FRAME, finished, error);
    if (open->capture) {
        StreamCapture& capture = *open->capture;
        if (isHeader)
            capture.addHeader(bytes, length);
        else if (report.facts().frames > framesBefore) {
            capture.addFrame(bytes, length);
            writer->name(capture); // numbered in the order the captures began
        }
        if (capture.full() && !writer->write(capture, error)) {
            open->capture.reset(); // it holds what fit: nothing more is written to it
            return failWith(error, error);
        }
    }
    if (open->voice && report.facts().frames > framesBefore) {
        VoiceCapture& voice = *open->voice;
        voice.add(*report.lastVoice(), report.missingBeforeLast());
        if (voice.full() && !voiceWriter->write(voice, error)) {
            open->voice.reset(); // it holds what fit: nothing more is written to it
            return failWith(error, error);
        }
    }
    return true;
}

// The signed difference decides which count is later, also across the wrap: 10 after 12 gives -2
// and is ignored, 2 after 0xFFFFFFFF gives 3 and is taken.
void StreamTable::noteKernelDrops(uint32_t kernelDrops)
{
    if (int32_t(kernelDrops - latestDrops) > 0)
        latestDrops = kernelDrops;
}

// Looks only at the front, because the list is in order of last hearing: the first stream that is
// not silent long enough ends the search. This relies on heardNs not running backwards between
// calls to add.
bool StreamTable::endSilent(int64_t nowNs, std::vector<FinishedStream>& finished, std::string& error)
{
    if (failed)
        return failWith(failure, error);
    while (!streams.empty() && nowNs - streams.front().lastNs > SILENCE_NS) {
        if (!finish(streams.begin(), StreamEnd::SILENCE, finished, error))
            return false;
    }
    return true;
}

bool StreamTable::finishAll(std::vector<FinishedStream>& finished, std::string& error)
{
    if (failed) {
        // What can still be written of the others is written; the failure stays
        // the first one.
        for (OpenStream& open : streams) {
            std::string ignored;
            if (open.capture)
                writer->finish(*open.capture, ignored);
            if (open.voice)
                voiceWriter->finish(*open.voice, ignored);
        }
        byKey.clear();
        streams.clear();
        return failWith(failure, error);
    }
    // The list is in order of last hearing, so the iterators are sorted by when the streams began.
    // Erasing one entry leaves the iterators to the others valid. If a write fails midway, the
    // rest stay open for a second call.
    std::vector<Streams::iterator> order;
    for (auto open = streams.begin(); open != streams.end(); ++open)
        order.push_back(open);
    std::sort(order.begin(), order.end(), [](const Streams::iterator& left, const Streams::iterator& right) {
        return left->order < right->order;
    });
    for (const Streams::iterator& open : order) {
        if (!finish(open, StreamEnd::CLOSED, finished, error))
            return false;
    }
    return true;
}

bool StreamTable::discardAll(std::string& error)
{
    bool removed = true;
    for (OpenStream& open : streams) {
        std::string reason;
        // discard stands before the test of removed, so it runs for every file, while error keeps
        // the first reason.
        if (open.capture && !writer->discard(*open.capture, reason) && removed) {
            removed = false;
            error = reason;
        }
        if (open.voice && !voiceWriter->discard(*open.voice, reason) && removed) {
            removed = false;
            error = reason;
        }
    }
    byKey.clear();
    streams.clear();
    return removed;
}

// On a failed write the stream stays in the list and is not handed out; only the writer's object
// that failed is dropped.
bool StreamTable::finish(Streams::iterator open, StreamEnd end, std::vector<FinishedStream>& finished,
                         std::string& error)
{
    FinishedStream& stream = open->stream;
    stream.end = end;
    // Unsigned subtraction, so it holds across the wrap at 2^32.
    stream.kernelDrops = latestDrops - open->dropsBefore;
    if (open->capture) {
        if (!writer->finish(*open->capture, error)) {
            open->capture.reset(); // it holds what fit: nothing more is written to it
            return failWith(error, error);
        }
        stream.captureFile = open->capture->fileName();
    }
    if (open->voice) {
        if (!voiceWriter->finish(*open->voice, error)) {
            open->voice.reset();
            return failWith(error, error);
        }
        stream.voiceFile = open->voice->fileName();
        stream.voiceSamples = open->voice->samples();
    }
    // The report is moved out before the entry is erased, and the key is read from the entry while
    // it still exists.
    finished.push_back(std::move(stream));
    byKey.erase(open->key);
    streams.erase(open);
    return true;
}

// reason may be the same string as error or failure; assigning a string to itself leaves it
// unchanged.
bool StreamTable::failWith(const std::string& reason, std::string& error)
{
    failed = true;
    failure = reason;
    error = reason;
    return false;
}

} // namespace dstar
