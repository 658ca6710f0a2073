/*
 * Pins the exact wording of the lines that report a refused file, a stream that ended early and a
 * position sent in part. Failures are put together by hand, so no file is opened and no stream is
 * run. A change to a message, or to the order in which the failure's flags are tested, shows up
 * here as a differing string.
 */
#include "daplow/play_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dstar {

namespace {

// Sets every field the messages read, so a row depends on no default of InputFailure.
InputFailure failureOf(size_t index, bool unopened, bool stalled, bool spoken, const std::string& why)
{
    InputFailure failure;
    failure.index = index;
    failure.unopened = unopened;
    failure.stalled = stalled;
    failure.spoken = spoken;
    failure.why = why;
    return failure;
}

wxArrayString namesOf(const std::vector<const char*>& names)
{
    wxArrayString list;
    for (const char* name : names)
        list.Add(wxString::FromUTF8(name));
    return list;
}

TEST(PlayReport, NamesTheFileAndWhyNothingIsPlayed)
{
    struct Row {
        const char* name;
        InputFailure failure;
        bool looksLikeAnOption;
        std::string line;
    };
    const wxArrayString files = namesOf({"net.dvtool", "-news.wav"});
    // The hint about options follows the flag passed in, not the name: refusalOf does not look for
    // the dash itself.
    const std::vector<Row> rows = {
        {"a file not there", failureOf(0, true, false, false, "No such file or directory"), false,
         "\"net.dvtool\": No such file or directory"},
        {"a file that is no audio", failureOf(0, false, false, false, "it is empty"), false,
         "\"net.dvtool\": it is empty"},
        {"a file named like an option", failureOf(1, true, false, false, "No such file or directory"), true,
         "\"-news.wav\": No such file or directory (options stand before the repeater)"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(refusalOf(row.failure, files, row.looksLikeAnOption), row.line) << row.name;
}

TEST(PlayReport, SaysWhereAndWhyTheStreamEndedEarly)
{
    struct Row {
        const char* name;
        InputFailure failure;
        std::string line;
    };
    const wxArrayString files = namesOf({"a.dvtool", "b.wav"});
    // The stalled row leaves why empty because its message states the time limit instead. Its 750
    // is written out here, so changing STALL_LIMIT_MS means changing this text too.
    const std::vector<Row> rows = {
        {"the text", failureOf(0, false, false, true, "espeak-ng could not speak it"),
         "unable to say the text to its end: espeak-ng could not speak it; the stream ended there"},
        {"a file gone", failureOf(1, true, false, false, "Permission denied"),
         "unable to open the file \"b.wav\": Permission denied; the stream ended before it"},
        {"a pipe stalled", failureOf(0, false, true, false, ""),
         "the file \"a.dvtool\" gave no frame for 750 ms; the stream was ended there, with its end frame"},
        {"a file cut short", failureOf(1, false, false, false, "its audio could not be read to its end"),
         "unable to play the file \"b.wav\" to its end: its audio could not be read to its end; the stream "
         "ended there"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(earlyEndOf(row.failure, files), row.line) << row.name;
    // With -say alone there are no files to name.
    EXPECT_EQ(earlyEndOf(failureOf(0, false, false, true, "it failed"), wxArrayString()),
              "unable to say the text to its end: it failed; the stream ended there");
}

TEST(PlayReport, CountsThePositionsFramesInWholeSuperframes)
{
    // 84 frames are 4 superframes of 21, one of text and three of the sentence. The 50 is reported
    // as it stands, not rounded to the 2 whole superframes it contains.
    EXPECT_EQ(
        positionShortfallOf(84, 50),
        "the position was not sent whole: a stream needs 84 frames for it (4 whole superframes numbered 0 "
        "to 20), and this one held 50");
}

} // namespace

} // namespace dstar
