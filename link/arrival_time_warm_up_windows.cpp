/*
 * Answers false at once, without opening a socket or waiting.
 */
#include "link/arrival_time_warm_up.h"

namespace dstar {

bool warmUpArrivalTimes()
{
    return false;
}

} // namespace dstar
