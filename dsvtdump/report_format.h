#ifndef DSVTDUMP_REPORT_FORMAT_H
#define DSVTDUMP_REPORT_FORMAT_H

#include <string>

#include "dsvtdump/stream_report.h"

// How a finished stream is shown: a few lines of text for a person, or one JSON
// object on one line for a script. source names where the stream came from
// ("127.0.0.1:40123", or a file name).
std::string reportText(const StreamReport& report, const std::string& source);
std::string reportJson(const StreamReport& report, const std::string& source);

#endif
