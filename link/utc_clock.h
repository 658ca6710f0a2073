#ifndef LINK_UTC_CLOCK_H
#define LINK_UTC_CLOCK_H

#include <cstdint>

namespace dstar {

// The real-time clock: seconds since 1970 in UTC, as the time of day that a
// position report carries.
int64_t utcSecondsNow();

} // namespace dstar

#endif
