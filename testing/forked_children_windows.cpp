#include "testing/forked_children.h"

namespace dstar {

bool canForkChildren()
{
    return false;
}

bool valuesOfChildrenStartedTogether(int, unsigned (*)(), std::vector<unsigned>&)
{
    return false; // Windows forks no process
}

} // namespace dstar
