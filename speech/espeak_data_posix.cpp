// On Linux espeak-ng reads Debian's espeak-ng-data, where it looks by itself, and
// says itself when it cannot start.

#include "speech/espeak_data.h"

namespace dstar {

std::string espeakDataParent()
{
    return "";
}

bool espeakDataIsWhole(std::string&)
{
    return true;
}

} // namespace dstar
