/*
 * Holds locales as environment variables for a started program and compiles further ones on demand
 * into a test's own folder.
 */
#include "testing/test_locales.h"

#include <cstdlib>

#include "testing/scratch_folder.h"

namespace dstar {

const Environment UTF8_LOCALE = {{"LC_ALL", "C.UTF-8"}};
const Environment C_LOCALE = {{"LC_ALL", "C"}};

bool buildLocale(const ScratchFolder& folder, const std::string& locale, const std::string& charmap,
                 Environment& environment)
{
    const std::string name = locale + "." + charmap;
    const std::string command =
        "localedef -i " + locale + " -f " + charmap + " '" + folder.path + "/" + name + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return false;
    // With LOCPATH set, glibc looks for the locale in folder; a failed build leaves environment as
    // it was.
    environment = {{"LOCPATH", folder.path}, {"LC_ALL", name}};
    return true;
}

} // namespace dstar
