#ifndef DSVTDUMP_NUMBERED_FILES_H
#define DSVTDUMP_NUMBERED_FILES_H

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace dstar {

// Where the n-th file (from 1) of a name is written: the name given for the
// first, then "-n" before its extension ("capture.dvtool", "capture-2.dvtool").
std::string numberedFileName(const std::string& fileName, unsigned long n);

// One file of NumberedFiles on its way: its name once given, and whether it has
// been made (it exists, with what its first change wrote).
struct NumberedFile {
    std::string name; // empty until named
    bool made = false;
};

// A change to a file: on disk, to the file opened in mode (std::fopen's); in
// memory, to its bytes. Each gives false with reason, or with reason empty for
// the system's own (errno at its return).
struct FileChange {
    const char* mode;
    std::function<bool(std::FILE* file, std::string& reason)> onDisk;
    std::function<bool(std::vector<uint8_t>& bytes, std::string& reason)> inMemory;
};

// The files written under one name given on the command line, numbered in the
// order they are named (numberedFileName), each made and changed a piece at a
// time; or kept in memory, for the fuzzers and tests. A file is opened for each
// change and closed again, so that one on its way holds no descriptor. Failures
// name the file and the reason ("unable to write the file "NAME": REASON").
class NumberedFiles {
public:
    // inMemory: the files go to files() instead of the disk.
    explicit NumberedFiles(const std::string& fileName, bool inMemory = false);
    NumberedFiles(const NumberedFiles&) = delete;
    NumberedFiles& operator=(const NumberedFiles&) = delete;

    const std::string& baseName() const { return base; }
    bool inMemory() const { return toMemory; }

    // Gives file the next name, once.
    void name(NumberedFile& file);
    // Makes the change to file, naming it first; it is made from then on. False
    // with error when it cannot be opened, the change fails or it cannot be closed.
    bool change(NumberedFile& file, const FileChange& change, std::string& error);

    // Removes file if it was made; it is not made from then on. False with error
    // ("unable to remove the file "NAME": REASON") when it is there but stays.
    bool discard(NumberedFile& file, std::string& error);
    // Removes the file of that name, if it is there.
    bool discard(const std::string& fileName, std::string& error);

    unsigned long named() const { return count; } // names given so far
    // In memory: every file written, by name.
    const std::map<std::string, std::vector<uint8_t>>& files() const { return memory; }

private:
    std::string base;
    bool toMemory;
    unsigned long count;
    std::map<std::string, std::vector<uint8_t>> memory;
};

} // namespace dstar

#endif
