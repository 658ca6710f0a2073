#ifndef TESTING_PROCESS_MEMORY_H
#define TESTING_PROCESS_MEMORY_H

#include <sys/types.h>

namespace dstar {

// The peak resident set of a running process's own image (VmHWM of its status),
// in KiB; 0 once it has ended. The system's figure for a child (ru_maxrss) also
// counts the copy of the parent that fork made before exec.
long residentPeakKiB(pid_t process);

// Waits until every thread of the running process sleeps (state S in its
// stat), so that a peak read then holds all that the process did before it
// blocked; false if that does not happen in timeoutMs or the process ended.
bool waitUntilAsleep(pid_t process, int timeoutMs);

} // namespace dstar

#endif
