#include "testing/scratch_folder.h"

#include <filesystem>
#include <random>
#include <system_error>

namespace dstar {

// In the user's temporary folder, with "/" between the names as on Linux.
std::string makeScratchFolder()
{
    std::error_code failed;
    const std::filesystem::path base = std::filesystem::temp_directory_path(failed);
    for (int attempt = 0; !failed && attempt < 100; ++attempt) {
        const std::filesystem::path folder =
            base / ("dstar_test_" + std::to_string(std::random_device()() % 1000000000u));
        if (std::filesystem::create_directory(folder, failed))
            return folder.generic_string();
    }
    return "";
}

} // namespace dstar
