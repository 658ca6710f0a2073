#ifndef DSVTDUMP_CAPTURE_WRITER_H
#define DSVTDUMP_CAPTURE_WRITER_H

#include <cstdint>
#include <string>
#include <vector>

// A captured stream as a DVTOOL recording that daplow can replay: the head with
// the record count, then one record per packet, its body the packet itself.
std::vector<uint8_t> recordingOf(const std::vector<std::vector<uint8_t>>& packets);

// Where the n-th captured stream (from 1) is written: the name given for the
// first, then "-n" before its extension ("capture.dvtool", "capture-2.dvtool").
std::string captureFileName(const std::string& fileName, unsigned long n);

// Writes bytes to a new or emptied file; false with error saying why.
bool writeWholeFile(const std::string& fileName, const std::vector<uint8_t>& bytes, std::string& error);

#endif
