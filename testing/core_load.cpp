/*
 * Starts one spinning thread for each usable core, and ends them all through a shared flag before
 * joining them.
 */
#include "testing/core_load.h"

#include <algorithm>
#include <sched.h>

namespace dstar {

namespace {

size_t usableCores()
{
    cpu_set_t cores;
    if (::sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0)
        return size_t(CPU_COUNT(&cores));
    // hardware_concurrency may return 0 when it cannot tell, so at least one core is counted.
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace

CoreLoad::CoreLoad() : stopping(false)
{
    const size_t cores = usableCores();
    for (size_t i = 0; i < cores; ++i) {
        spinners.emplace_back([this] {
            volatile unsigned long spins = 0;
            while (!stopping.load(std::memory_order_relaxed))
                spins = spins + 1;
        });
    }
}

CoreLoad::~CoreLoad()
{
    stopping = true;
    for (std::thread& spinner : spinners)
        spinner.join();
}

} // namespace dstar
