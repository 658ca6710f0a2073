/*
 * Makes the scratch folder with mkdtemp, which replaces the X's in place.
 */
#include "testing/scratch_folder.h"

#include <cstdlib>

namespace dstar {

std::string makeScratchFolder()
{
    char pattern[] = "/tmp/dstar_test_XXXXXX";
    const char* made = ::mkdtemp(pattern);
    return made != nullptr ? made : "";
}

} // namespace dstar
