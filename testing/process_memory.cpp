#include "testing/process_memory.h"

#include <chrono>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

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

namespace {

// The state letter of a thread's stat: the first after the command's closing
// parenthesis (the command may itself hold one).
char threadState(const std::string& statPath)
{
    std::ifstream stat(statPath);
    std::string line;
    std::getline(stat, line);
    const size_t end = line.rfind(')');
    return end == std::string::npos || end + 2 >= line.size() ? '?' : line[end + 2];
}

// 1: every thread sleeps; 0: one does not; -1: the process is gone (or a
// zombie, whose one thread is Z).
int everyThreadSleeps(pid_t process)
{
    const std::string tasks = "/proc/" + std::to_string(process) + "/task";
    DIR* folder = ::opendir(tasks.c_str());
    if (folder == nullptr)
        return -1;
    int result = 1;
    size_t threads = 0;
    while (const dirent* entry = ::readdir(folder)) {
        if (entry->d_name[0] == '.')
            continue;
        ++threads;
        const char state = threadState(tasks + "/" + entry->d_name + "/stat");
        if (state == 'Z' || state == 'X') {
            result = -1;
            break;
        }
        if (state != 'S')
            result = 0;
    }
    ::closedir(folder);
    return threads == 0 ? -1 : result;
}

} // namespace

bool waitUntilAsleep(pid_t process, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const int sleeps = everyThreadSleeps(process);
        if (sleeps != 0)
            return sleeps == 1;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace dstar
