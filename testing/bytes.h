#ifndef TESTING_BYTES_H
#define TESTING_BYTES_H

#include <cstdint>
#include <string>
#include <vector>

namespace dstar {

using Bytes = std::vector<uint8_t>;

// Bytes as "44 53 56 54", for readable assertion messages.
std::string hexText(const Bytes& bytes);
Bytes textBytes(const std::string& text);

} // namespace dstar

#endif
