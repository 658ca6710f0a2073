/*
 * Gives tests a folder that lives as long as its ScratchFolder object, and reads files and folder
 * listings back. Failures to read or remove come out as missing results, not as exceptions.
 */
#include "testing/scratch_folder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace dstar {

ScratchFolder::ScratchFolder() : path(makeScratchFolder())
{
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored; // what cannot be removed stays in /tmp
    // The path is empty when no folder could be made.
    if (!path.empty())
        std::filesystem::remove_all(path, ignored);
}

std::string ScratchFolder::write(const std::string& name, const std::string& content) const
{
    const std::string file = path + "/" + name;
    // The temporary stream closes at the end of this statement, so the content is written out
    // before a program gets the path.
    std::ofstream(file, std::ios::binary) << content;
    return file;
}

std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error))
        names.push_back(entry->path().filename().string());
    // Directory iteration has no set order.
    std::sort(names.begin(), names.end());
    return names;
}

std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string ScratchFolder::write(const std::string& name, const Bytes& content) const
{
    return write(name, std::string(content.begin(), content.end()));
}

} // namespace dstar
