#ifndef TESTING_FORKED_CHILDREN_H
#define TESTING_FORKED_CHILDREN_H

#include <vector>

namespace dstar {

// Whether this platform forks processes (Windows does not).
bool canForkChildren();

// Forks children copies of this process that wait for each other and then each
// call work at the same moment, and gives what each returned (in the order they
// reported). False where the platform cannot fork (Windows) or a child did not
// report.
bool valuesOfChildrenStartedTogether(int children, unsigned (*work)(), std::vector<unsigned>& values);

} // namespace dstar

#endif
