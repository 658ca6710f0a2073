/*
 * Releases several forked processes at one moment by means of two pipes: closing go starts the
 * children, and report carries their values back. The parent must fork them all before it closes
 * go, then reads one value per child and reaps them.
 */
#include "testing/forked_children.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dstar {

bool canForkChildren()
{
    return true;
}

bool valuesOfChildrenStartedTogether(int children, unsigned (*work)(), std::vector<unsigned>& values)
{
    int report[2];
    int go[2];
    if (::pipe(report) != 0)
        return false;
    if (::pipe(go) != 0) {
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    std::vector<pid_t> forked;
    for (int i = 0; i < children; ++i) {
        const pid_t child = ::fork();
        if (child == 0) {
            // The child drops its inherited copy of the writing end first: read sees the end of
            // the pipe only once no process holds that end open.
            char start;
            ::close(go[1]);
            (void)!::read(go[0], &start, 1); // returns when the parent closes its end
            const unsigned value = work();
            (void)!::write(report[1], &value, sizeof value);
            ::_exit(0);
        }
        if (child > 0)
            forked.push_back(child);
    }
    ::close(go[0]);
    ::close(go[1]);
    // After a failed fork nothing is read, yet the children that did start are still reaped below.
    bool whole = forked.size() == size_t(children);
    for (size_t i = 0; whole && i < forked.size(); ++i) {
        unsigned value = 0;
        whole = ::read(report[0], &value, sizeof value) == ssize_t(sizeof value);
        if (whole)
            values.push_back(value);
    }
    ::close(report[1]);
    ::close(report[0]);
    for (pid_t child : forked)
        ::waitpid(child, nullptr, 0);
    return whole;
}

} // namespace dstar
