/*
 * Reads the system clock as whole seconds since 1970, dropping the fraction.
 */
#include "link/utc_clock.h"

#include <chrono>

namespace dstar {

int64_t utcSecondsNow()
{
    return std::chrono::duration_cast<std::chrono::duration<int64_t>>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace dstar
