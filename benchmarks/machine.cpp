#include "benchmarks/machine.h"

#include <cstdio>
#include <fstream>
#include <sched.h>
#include <sstream>
#include <sys/utsname.h>

namespace dstar {

namespace {

// The value of the first "name<separator>value" line of a file, trimmed; empty
// when the file or the line is missing.
std::string valueOf(const std::string& path, const std::string& name, char separator)
{
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        const size_t split = line.find(separator);
        if (split == std::string::npos)
            continue;
        std::string key = line.substr(0, split);
        key.erase(key.find_last_not_of(" \t") + 1);
        if (key != name)
            continue;
        std::string value = line.substr(split + 1);
        value.erase(0, value.find_first_not_of(" \t\""));
        value.erase(value.find_last_not_of(" \t\"") + 1);
        return value;
    }
    return "";
}

// The processor's name on x86, or the board's name on ARM, whose /proc/cpuinfo
// has no model name line.
std::string processorName()
{
    std::string name = valueOf("/proc/cpuinfo", "model name", ':');
    if (name.empty())
        name = valueOf("/proc/cpuinfo", "Model", ':');
    if (name.empty()) {
        std::ifstream model("/proc/device-tree/model");
        std::getline(model, name, '\0');
    }
    return name.empty() ? "unknown processor" : name;
}

} // namespace

std::string describeMachine()
{
    cpu_set_t usable;
    CPU_ZERO(&usable);
    const int cores = ::sched_getaffinity(0, sizeof usable, &usable) == 0 ? CPU_COUNT(&usable) : 0;
    std::istringstream memory(valueOf("/proc/meminfo", "MemTotal", ':'));
    long memoryKiB = 0;
    memory >> memoryKiB;
    utsname system;
    const std::string kernel =
        ::uname(&system) == 0 ? std::string(system.release) + " " + system.machine : "";

    std::ostringstream line;
    char memoryText[32];
    std::snprintf(memoryText, sizeof memoryText, "%.1f GiB", double(memoryKiB) / (1024 * 1024));
    line << processorName() << ", " << cores << " cores, " << memoryText << "; "
         << valueOf("/etc/os-release", "PRETTY_NAME", '=') << ", Linux " << kernel;
    return line.str();
}

} // namespace dstar
