#include "dsvtdump/inspection.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

#include "dsvtdump/parameter_line.h"
#include "dsvtdump/recording_inspector.h"
#include "dsvtdump/report_format.h"
#include "dsvtdump/voice_writer.h"
#include "link/file_platform.h"

namespace dstar {

int inspectRecordingFile(const std::string& fileName, const InspectOptions& options, ProgramFront& front)
{
    const std::string unreadable = "unable to read the file \"" + fileName + "\"";
    const int handle = openForReading(fileName);
    if (handle < 0)
        return front.refuse(unreadable);
    if (!isFileOrPipe(handle)) {
        ::close(handle);
        return front.refuse(unreadable);
    }
    const bool voicing = options.voicing;
    VoiceWriter voiceWriter(options.voiceFile);
    VoiceCapture voice;
    std::string voiceError; // the failure of writing the voice, once it failed
    if (voicing) {
        if (!voiceWriter.usable(1, voiceError)) {
            ::close(handle);
            return front.refuse(voiceError);
        }
        voiceWriter.name(voice);
    }
    bool readFailed = false;
    const auto readUpTo = [handle, &readFailed](uint8_t* buffer, size_t length) {
        size_t done = 0;
        while (done < length) {
            const ssize_t count = ::read(handle, buffer + done, length - done);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0) {
                readFailed = count < 0;
                break;
            }
            done += size_t(count);
        }
        return done;
    };
    size_t frame = 0;
    std::string outputError; // standard output failed: nothing more goes there
    const auto taken = [&](const StreamReport& report) {
        if (voicing && voiceError.empty()) {
            voice.add(*report.lastVoice(), report.missingBeforeLast());
            if (voice.full())
                voiceWriter.write(voice, voiceError);
        }
        if (options.parameters && outputError.empty())
            front.writeOutput(parameterLine(frame, *report.lastVoice()) + "\n", false, outputError);
        ++frame;
    };
    const std::unique_ptr<RecordingInspection> inspection =
        inspectRecording(readUpTo, voicing || options.parameters ? FrameTaken(taken) : nullptr);
    ::close(handle);
    if (readFailed || !inspection->isRecording) {
        std::string ignored;
        if (voicing)
            voiceWriter.discard(voice, ignored); // no report names it
        return front.refuse(readFailed ? unreadable : "\"" + fileName + "\" is not a DVTOOL recording");
    }
    if (voicing && voiceError.empty() && voiceWriter.finish(voice, voiceError))
        inspection->voiceFile = voice.fileName();
    if (!outputError.empty())
        return front.refuse(outputError);
    const std::string text = options.parameters ? ""
        : options.json                          ? inspectionJson(*inspection, fileName) + "\n"
                                                : inspectionText(*inspection, fileName);
    std::string reason;
    if (!front.writeOutput(text, true, reason))
        return front.refuse(reason);
    if (!voiceError.empty())
        return front.refuse(voiceError);
    return 0;
}

} // namespace dstar
