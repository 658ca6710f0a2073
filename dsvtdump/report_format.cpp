#include "dsvtdump/report_format.h"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace {

constexpr double NS_PER_MS = 1e6;

std::string hexByte(uint8_t value)
{
    char text[3];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

std::string hexId(uint16_t value)
{
    return hexByte(uint8_t(value >> 8)) + hexByte(uint8_t(value));
}

template <size_t N>
std::string fieldText(const std::array<uint8_t, N>& field)
{
    return std::string(field.begin(), field.end());
}

// Latin-1 bytes (callsigns and the message as radios show them) as UTF-8.
std::string utf8Of(const std::string& latin1)
{
    std::string text;
    for (const char byte : latin1) {
        const uint8_t code = uint8_t(byte);
        if (code < 0x80) {
            text += byte;
        } else {
            text += char(0xC0 | code >> 6);
            text += char(0x80 | (code & 0x3F));
        }
    }
    return text;
}

const char* verdictText(ChecksumVerdict verdict)
{
    switch (verdict) {
    case ChecksumVerdict::OK:
        return "ok";
    case ChecksumVerdict::BAD:
        return "bad";
    case ChecksumVerdict::NONE:
        break;
    }
    return "none";
}

std::string milliseconds(int64_t ns)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms", double(ns) / NS_PER_MS);
    return text;
}

} // namespace

std::string reportText(const StreamReport& report, const std::string& source)
{
    const StreamFacts& facts = report.facts();
    std::string text = "stream " + hexId(facts.streamId) + " from " + source + "\n";
    if (facts.header) {
        const StreamHeader& header = *facts.header;
        text += "  header: flags " + hexByte(header.flag1) + " " + hexByte(header.flag2) + " " +
            hexByte(header.flag3) + ", my " + utf8Of(fieldText(header.myCall)) + "/" +
            utf8Of(fieldText(header.mySuffix)) + ", your " + utf8Of(fieldText(header.yourCall)) + ", rpt1 " +
            utf8Of(fieldText(header.rpt1Call)) + ", rpt2 " + utf8Of(fieldText(header.rpt2Call)) +
            ", checksum " + verdictText(facts.checksum) + ", " + std::to_string(facts.headerCopies) +
            (facts.headerCopies == 1 ? " copy\n" : " copies\n");
    } else {
        text += "  header: none came\n";
    }
    text += "  frames: " + std::to_string(facts.frames);
    if (facts.frames > 0)
        text += ", sequence " + hexByte(facts.firstSequence) + " to " + hexByte(facts.lastSequence) + ", " +
            std::to_string(facts.sequenceErrors) +
            (facts.sequenceErrors == 1 ? " sequence error" : " sequence errors");
    text += facts.ended ? ", end frame " + hexByte(facts.endSequence) : std::string(", no end frame");
    text += ", " + milliseconds(facts.lastNs - facts.firstNs);
    if (facts.timed)
        text += ", late by at most " + milliseconds(facts.maximumLatenessNs) + ", " +
            milliseconds(facts.totalLatenessNs / int64_t(facts.frames)) + " on average";
    text += "\n";
    if (report.slowData().hasMessage())
        text += "  text: \"" + utf8Of(report.slowData().message()) + "\"\n";
    for (const auto& kind : report.slowData().otherBlocks())
        text +=
            "  slow data: " + std::to_string(kind.second) + " blocks of kind " + hexByte(kind.first) + "\n";
    return text;
}

std::string reportJson(const StreamReport& report, const std::string& source)
{
    const StreamFacts& facts = report.facts();
    nlohmann::ordered_json object;
    object["stream_id"] = hexId(facts.streamId);
    object["source"] = utf8Of(source);
    if (facts.header) {
        const StreamHeader& header = *facts.header;
        object["header"] = {
            {"flags", hexByte(header.flag1) + " " + hexByte(header.flag2) + " " + hexByte(header.flag3)},
            {"my_call", utf8Of(fieldText(header.myCall))},
            {"my_suffix", utf8Of(fieldText(header.mySuffix))},
            {"your_call", utf8Of(fieldText(header.yourCall))},
            {"rpt1_call", utf8Of(fieldText(header.rpt1Call))},
            {"rpt2_call", utf8Of(fieldText(header.rpt2Call))},
            {"checksum", verdictText(facts.checksum)},
            {"copies", facts.headerCopies},
        };
    } else {
        object["header"] = nullptr;
    }
    object["frames"] = facts.frames;
    object["first_sequence"] = facts.frames > 0 ? nlohmann::ordered_json(facts.firstSequence) : nullptr;
    object["last_sequence"] = facts.frames > 0 ? nlohmann::ordered_json(facts.lastSequence) : nullptr;
    object["sequence_errors"] = facts.sequenceErrors;
    object["end_frame"] = facts.ended;
    object["end_sequence"] = facts.ended ? nlohmann::ordered_json(facts.endSequence) : nullptr;
    object["duration_ms"] = double(facts.lastNs - facts.firstNs) / NS_PER_MS;
    if (facts.timed) {
        object["lateness_max_ms"] = double(facts.maximumLatenessNs) / NS_PER_MS;
        object["lateness_mean_ms"] = double(facts.totalLatenessNs) / double(facts.frames) / NS_PER_MS;
    } else {
        object["lateness_max_ms"] = nullptr;
        object["lateness_mean_ms"] = nullptr;
    }
    object["text"] = report.slowData().hasMessage()
        ? nlohmann::ordered_json(utf8Of(report.slowData().message()))
        : nullptr;
    nlohmann::ordered_json others = nlohmann::ordered_json::object();
    for (const auto& kind : report.slowData().otherBlocks())
        others["0x" + hexByte(kind.first)] = kind.second;
    object["other_slow_data"] = others;
    // Every text above is UTF-8 by construction; replace keeps dump from throwing regardless.
    return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}
