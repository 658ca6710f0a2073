#include "daplow/audio_encoding.h"

#include <algorithm>

#include "audio/frame_reader.h"
#include "link/stop_signals.h"
#include "voice/voice_encoder.h"

namespace dstar {

AudioEncoding::AudioEncoding(std::vector<AudioInput> audioInputs, size_t ahead)
    : inputs(std::move(audioInputs)), ahead(ahead < 1 ? 1 : ahead)
{
}

AudioEncoding::~AudioEncoding()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        stopping = true;
    }
    changed.notify_all();
    if (encoder.joinable())
        encoder.join();
}

void AudioEncoding::start()
{
    {
        // A stop signal must reach the thread that reads and sends (whose read of
        // a pipe gives way to it), never the encoder's.
        StopSignalsHeldBack held;
        encoder = std::thread([this] { encodeAll(); });
    }
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [this] { return finished || ready.size() >= ahead; });
}

bool AudioEncoding::next(uint8_t* voice)
{
    Item item;
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [this] { return !ready.empty() || finished; });
        if (ready.empty())
            return false; // past the last file: not asked for by a caller that counts its files
        item = std::move(ready.front());
        ready.pop_front();
    }
    changed.notify_all();
    if (item.fileEnd) {
        lastFailure = item.failure;
        return false;
    }
    std::copy(item.voice.begin(), item.voice.end(), voice);
    return true;
}

bool AudioEncoding::failed(std::string& reason) const
{
    if (lastFailure.empty())
        return false;
    reason = lastFailure;
    return true;
}

void AudioEncoding::encodeAll()
{
    // One encoder for the stream: each frame is predicted from the one before it,
    // as the receiving decoder does, across the files too.
    VoiceEncoder voiceEncoder;
    for (AudioInput& input : inputs) {
        FrameReader reader(std::move(input.samples), VOICE_SAMPLE_RATE, VOICE_FRAME_SAMPLES);
        if (!encodeOne(reader, voiceEncoder, input.audioFollows))
            return;
    }
    {
        std::lock_guard<std::mutex> guard(lock);
        finished = true;
    }
    changed.notify_all();
}

bool AudioEncoding::encodeOne(FrameReader& reader, VoiceEncoder& voiceEncoder, bool audioFollows)
{
    float samples[VOICE_FRAME_SAMPLES];
    Item item;
    while (reader.nextFrame(samples)) {
        voiceEncoder.encode(samples, item.voice.data());
        if (!put(item))
            return false;
    }
    Item end;
    end.fileEnd = true;
    if (!reader.failed(end.failure) && !audioFollows) {
        std::fill(samples, samples + VOICE_FRAME_SAMPLES, 0.0f);
        for (size_t i = 0; i < VoiceEncoder::LAG_FRAMES; ++i) {
            voiceEncoder.encode(samples, item.voice.data());
            if (!put(item))
                return false;
        }
    }
    return put(std::move(end));
}

bool AudioEncoding::put(Item item)
{
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [this] { return stopping || ready.size() < ahead; });
        if (stopping)
            return false;
        ready.push_back(std::move(item));
    }
    changed.notify_all();
    return true;
}

} // namespace dstar
