#include "testing/process_memory.h"

#include <fstream>
#include <sstream>
#include <string>

namespace dstar {

long residentPeakKiB(pid_t process)
{
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "VmHWM:") == 0) {
            long kiB = 0;
            std::istringstream(line.substr(6)) >> kiB;
            return kiB;
        }
    }
    return 0;
}

} // namespace dstar
