#ifndef TESTING_TEST_LOCALES_H
#define TESTING_TEST_LOCALES_H

// The locales a test runs a program in, as variables set in its environment.

#include <string>
#include <utility>
#include <vector>

namespace dstar {

class ScratchFolder;

using Environment = std::vector<std::pair<std::string, std::string>>;

extern const Environment UTF8_LOCALE;
extern const Environment C_LOCALE;

// Builds a locale ("en_US" with the character map "ISO-8859-1") into folder with
// localedef and gives the environment that selects it; false when this machine
// cannot build it.
bool buildLocale(const ScratchFolder& folder, const std::string& locale, const std::string& charmap,
                 Environment& environment);

} // namespace dstar

#endif
