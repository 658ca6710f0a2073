#ifndef TESTING_CORE_LOAD_H
#define TESTING_CORE_LOAD_H

#include <atomic>
#include <thread>
#include <vector>

namespace dstar {

// Keeps every core this process may run on busy while it lives: one thread per
// core, spinning, at the test's own priority. The threads stop at destruction.
class CoreLoad {
public:
    CoreLoad();
    ~CoreLoad();
    CoreLoad(const CoreLoad&) = delete;
    CoreLoad& operator=(const CoreLoad&) = delete;

    size_t threads() const { return spinners.size(); }

private:
    std::atomic<bool> stopping;
    std::vector<std::thread> spinners;
};

} // namespace dstar

#endif
