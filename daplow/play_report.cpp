/*
 * Turns the failure an input sequence reports, or the frame counts of an unfinished position, into
 * one line of text for the user. Nothing is printed or kept here.
 */
#include "daplow/play_report.h"

#include "daplow/recording_sequence.h"
#include "link/quoted_value.h"

namespace dstar {

std::string refusalOf(const InputFailure& failure, const wxArrayString& fileNames, bool looksLikeAnOption)
{
    return quotedValue(fileNames[failure.index]) + ": " + failure.why +
        (looksLikeAnOption ? " (options stand before the repeater)" : "");
}

std::string earlyEndOf(const InputFailure& failure, const wxArrayString& fileNames)
{
    // Comes before the name is looked up: with only a text to say, fileNames may be empty and the
    // index would point at nothing.
    if (failure.spoken)
        return "unable to say the text to its end: " + failure.why + "; the stream ended there";
    const std::string file = quotedValue(fileNames[failure.index]);
    if (failure.unopened)
        return "unable to open the file " + file + ": " + failure.why + "; the stream ended before it";
    if (failure.stalled)
        // Ended, rather than left to the gateway's timeout: the rest would reach it
        // as a stream without a header.
        return "the file " + file + " gave no frame for " +
            std::to_string(int(RecordingSequence::STALL_LIMIT_MS)) +
            " ms; the stream was ended there, with its end frame";
    return "unable to play the file " + file + " to its end: " + failure.why + "; the stream ended there";
}

std::string positionShortfallOf(size_t framesNeeded, size_t framesLaidOver)
{
    // The division leaves no remainder for a count from PositionOverlay::framesNeeded, a multiple
    // of the superframe length: 84 frames give 84 / 21 = 4.
    return "the position was not sent whole: a stream needs " + std::to_string(framesNeeded) +
        " frames for it (" + std::to_string(framesNeeded / SUPERFRAME_LENGTH) +
        " whole superframes numbered 0 to 20), and this one held " + std::to_string(framesLaidOver);
}

} // namespace dstar
