#ifndef TESTING_PROCESS_MEMORY_H
#define TESTING_PROCESS_MEMORY_H

#include <sys/types.h>

namespace dstar {

// The peak resident set of a running process's own image (VmHWM of its status),
// in KiB; 0 once it has ended. The system's figure for a child (ru_maxrss) also
// counts the copy of the parent that fork made before exec.
long residentPeakKiB(pid_t process);

} // namespace dstar

#endif
