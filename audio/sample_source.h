#ifndef AUDIO_SAMPLE_SOURCE_H
#define AUDIO_SAMPLE_SOURCE_H

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace dstar {

// Samples of one channel at a source's own rate, full scale at -1.0 and 1.0 (a
// sample may lie beyond: the encoder keeps them within), pulled a chunk at a time:
// what an audio file (AudioFile) and a text being spoken (SpeechSynthesis) both
// give the voice encoder. It takes the source it is made of, and is read by one
// thread at a time.
class SampleSource {
public:
    // Up to count samples into samples; fewer only at the end or at a failure.
    using Read = std::function<size_t(float* samples, size_t count)>;
    // After a read has given fewer than asked: true, with reason, when the source
    // failed before its end.
    using Failed = std::function<bool(std::string& reason)>;

    SampleSource(int sampleRate, Read read, Failed failed)
        : rate(sampleRate), readSamples(std::move(read)), readFailed(std::move(failed))
    {
    }
    // An opened source of any class with sampleRate(), read(samples, count) and
    // failed(reason) as above.
    template <class Source>
    explicit SampleSource(std::unique_ptr<Source> opened)
    {
        const std::shared_ptr<Source> source(std::move(opened));
        rate = source->sampleRate();
        readSamples = [source](float* samples, size_t count) { return source->read(samples, count); };
        readFailed = [source](std::string& reason) { return source->failed(reason); };
    }

    int sampleRate() const { return rate; }
    size_t read(float* samples, size_t count) { return readSamples(samples, count); }
    bool failed(std::string& reason) const { return readFailed(reason); }

private:
    int rate = 0;
    Read readSamples;
    Failed readFailed;
};

} // namespace dstar

#endif
