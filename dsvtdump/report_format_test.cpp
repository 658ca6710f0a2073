#include "dsvtdump/report_format.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "link/packet_layout.h"
#include "testing/test_streams.h"

namespace dstar {

namespace {

std::unique_ptr<StreamReport> reportOf(const std::vector<Arrival>& arrivals)
{
    std::unique_ptr<StreamReport> report(new StreamReport(STREAM));
    for (const Arrival& arrival : arrivals)
        EXPECT_TRUE(report->add(arrival.packet.data(), arrival.packet.size(), arrival.receivedNs));
    return report;
}

TEST(ReportFormat, TextShowsTheHeaderTheFramesAndTheMessage)
{
    const std::unique_ptr<StreamReport> report = reportOf(streamOf(numbersFrom(0, 20), true));
    EXPECT_EQ(reportText(*report, "127.0.0.1:40123"),
              "stream 1234 from 127.0.0.1:40123\n"
              "  header: flags 00 00 00, my N0CALL B/INFO, your         , rpt1         , rpt2         , "
              "checksum ok, 2 copies\n"
              "  frames: 21, sequence 00 to 14, 0 sequence errors, end frame 40, 441.0 ms, "
              "late by at most 1.0 ms, 1.0 ms on average\n"
              "  text: \"HELLO               \"\n");
}

TEST(ReportFormat, TextSaysWhatDidNotCome)
{
    std::vector<Arrival> arrivals = streamOf({5, 7}, false);
    arrivals.erase(arrivals.begin(), arrivals.begin() + 2); // no header
    const std::unique_ptr<StreamReport> report = reportOf(arrivals);
    EXPECT_EQ(reportText(*report, "late.dvtool"),
              "stream 1234 from late.dvtool\n"
              "  header: none came\n"
              "  frames: 2, sequence 05 to 07, 1 sequence error, no end frame, 20.0 ms\n");
}

TEST(ReportFormat, TextSaysEarlyWhenEveryFrameCameBeforeItsSlot)
{
    std::vector<Arrival> arrivals = streamOf({0, 1}, false);
    for (size_t i = 2; i < arrivals.size(); ++i)
        arrivals[i].receivedNs -= 3000000; // each frame 2 ms before its slot
    const std::unique_ptr<StreamReport> report = reportOf(arrivals);
    const std::string text = reportText(*report, "127.0.0.1:40123");
    EXPECT_NE(text.find(", early by at least 2.0 ms, 2.0 ms early on average\n"), std::string::npos) << text;
}

TEST(ReportFormat, TextEscapesWhatWouldDriveATerminalAndJsonKeepsItExact)
{
    const std::unique_ptr<StreamReport> report = reportOf(streamOf({0}, false));
    const std::string source = "\x1b[2J\xc3\xa9t\xc3\xa9.dvtool";
    const std::string text = reportText(*report, source);
    EXPECT_EQ(text.substr(0, text.find('\n')), "stream 1234 from \\x1b[2J\\xc3\\xa9t\\xc3\\xa9.dvtool");
    const nlohmann::json object = nlohmann::json::parse(reportJson(*report, source), nullptr, false);
    ASSERT_FALSE(object.is_discarded());
    EXPECT_EQ(object["source"], source) << "a file name is its bytes, as UTF-8 where it is UTF-8";
}

TEST(ReportFormat, JsonNamesTheSameFacts)
{
    Bytes badChecksum = headerPacket();
    badChecksum[CHECKSUM_OFFSET] ^= 0x01;
    const std::unique_ptr<StreamReport> report = reportOf(streamOf(numbersFrom(0, 20), true, badChecksum));
    const std::string line = reportJson(*report, "127.0.0.1:40123");
    EXPECT_EQ(line.find('\n'), std::string::npos);
    const nlohmann::json object = nlohmann::json::parse(line, nullptr, false);
    ASSERT_FALSE(object.is_discarded()) << line;
    EXPECT_EQ(object["stream_id"], "1234");
    EXPECT_EQ(object["source"], "127.0.0.1:40123");
    EXPECT_EQ(object["header"]["my_call"], "N0CALL B");
    EXPECT_EQ(object["header"]["my_suffix"], "INFO");
    EXPECT_EQ(object["header"]["checksum"], "bad");
    EXPECT_EQ(object["header"]["copies"], 2);
    EXPECT_EQ(object["frames"], 21);
    EXPECT_EQ(object["first_sequence"], 0);
    EXPECT_EQ(object["last_sequence"], 20);
    EXPECT_EQ(object["sequence_errors"], 0);
    EXPECT_EQ(object["end_frame"], true);
    EXPECT_EQ(object["end_sequence"], 0x40);
    EXPECT_DOUBLE_EQ(object["duration_ms"].get<double>(), 441.0);
    EXPECT_DOUBLE_EQ(object["lateness_max_ms"].get<double>(), 1.0);
    EXPECT_DOUBLE_EQ(object["lateness_mean_ms"].get<double>(), 1.0);
    EXPECT_EQ(object["text"], "HELLO               ");
    EXPECT_TRUE(object["other_slow_data"].empty());
}

TEST(ReportFormat, AListenedStreamSaysWhatListeningAdds)
{
    struct Case {
        std::string name;
        uint32_t kernelDrops;
        StreamEnd end;
        bool capturing;
        std::string captureFile;
        std::string textAdded; // after the stream's own lines
    };
    const std::string framesLine =
        "  frames: 1, sequence 00 to 00, 0 sequence errors, no end frame, 21.0 ms, "
        "late by at most 1.0 ms, 1.0 ms on average\n";
    const std::vector<Case> cases = {
        {"nothing to add", 0, StreamEnd::SILENCE, false, "", ""},
        {"drops while it was open", 12, StreamEnd::SILENCE, false, "",
         "  the kernel dropped 12 datagrams while it was open: some may have been its own\n"},
        {"ended to make room", 0, StreamEnd::LIMIT, false, "", "  ended early: 4096 streams were open\n"},
        {"written", 0, StreamEnd::CLOSED, true, "c-2.dvtool", "  written to c-2.dvtool\n"},
        {"not written", 0, StreamEnd::CLOSED, true, "", "  not written: no header and frame came\n"},
    };
    for (const Case& row : cases) {
        FinishedStream stream;
        stream.report = reportOf(streamOf({0}, false));
        stream.source = "127.0.0.1:40123";
        stream.kernelDrops = row.kernelDrops;
        stream.end = row.end;
        stream.captureFile = row.captureFile;
        const std::string text = reportText(stream, row.capturing);
        const size_t added = text.find(framesLine);
        ASSERT_NE(added, std::string::npos) << row.name << ":\n" << text;
        EXPECT_EQ(text.substr(added + framesLine.size()), row.textAdded) << row.name;

        const nlohmann::json object =
            nlohmann::json::parse(reportJson(stream, row.capturing), nullptr, false);
        ASSERT_FALSE(object.is_discarded()) << row.name;
        EXPECT_EQ(object["kernel_drops"], row.kernelDrops) << row.name;
        EXPECT_EQ(object["ended_early"], row.end == StreamEnd::LIMIT) << row.name;
        EXPECT_EQ(object.contains("capture"), row.capturing) << row.name;
        if (row.capturing) {
            EXPECT_EQ(object["capture"],
                      row.captureFile.empty() ? nlohmann::json() : nlohmann::json(row.captureFile))
                << row.name;
        }
    }
}

TEST(ReportFormat, TheSummarySaysWhatWasReceivedAndLost)
{
    struct Case {
        std::string name;
        ListenCounts counts;
        std::string text;
    };
    ListenCounts quiet;
    ListenCounts lossy;
    lossy.received = 120017;
    lossy.dropped = 5321;
    lossy.failedReads = 2;
    lossy.endedAtLimit = 300;
    lossy.strays = 9;
    const std::vector<Case> cases = {
        {"nothing came", quiet, "dsvtdump: 0 datagrams received, 0 dropped by the kernel\n"},
        {"a flood", lossy,
         "dsvtdump: 120017 datagrams received, 5321 dropped by the kernel, 2 failed reads of the socket\n"
         "dsvtdump: 300 streams ended early: 4096 were open\n"},
    };
    for (const Case& row : cases)
        EXPECT_EQ(listenSummary(row.counts, 4096), row.text) << row.name;
}

} // namespace

} // namespace dstar
