/*
 * Checks both promises of the check made at start: it tells a writable name from one that is not,
 * in the system's own words, and it leaves the folder as it found it. Real files in a scratch
 * folder are used, as the answers come from the operating system.
 */
#include "dsvtdump/writable_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>

#include "link/file_platform.h"
#include "testing/scratch_folder.h"

namespace dstar {

namespace {

TEST(WritableFile, SaysAtStartWhatCannotBeWrittenAndLeavesNoFileBehind)
{
    const ScratchFolder folder;
    // The system's own words for a folder opened as a file ("Is a directory";
    // Windows says "Permission denied").
    errno = 0;
    ASSERT_EQ(openUtf8File(folder.path, "ab"), nullptr);
    // Copied into a string at once, as a later strerror may reuse its buffer.
    const std::string folderError = std::strerror(errno);
    // An existing file with content shows whether the check truncates or removes what was there.
    const std::string kept = folder.write("kept.wav", "what it held");
    struct Case {
        std::string name;
        std::string fileName;
        std::string error; // empty: writable
    };
    const std::vector<Case> cases = {
        {"a new file", folder.path + "/new.wav", ""},
        {"a file that is there", kept, ""},
        {"an empty name", "", "unable to write the file \"\": No such file or directory"},
        {"a folder", folder.path, "unable to write the file \"" + folder.path + "\": " + folderError},
        {"a folder that is not there", folder.path + "/missing/x.wav",
         "unable to write the file \"" + folder.path + "/missing/x.wav\": No such file or directory"},
    };
    for (const Case& row : cases) {
        // New for each row, so a row that succeeds also shows that error stays untouched.
        std::string error;
        EXPECT_EQ(checkWritableFile(row.fileName, error), row.error.empty()) << row.name;
        EXPECT_EQ(error, row.error) << row.name;
    }
    // The whole folder is listed, so new.wav must be gone again.
    EXPECT_EQ(filesIn(folder.path), std::vector<std::string>{"kept.wav"})
        << "a file made to find out is removed";
    EXPECT_EQ(readFile(kept), "what it held");
}

TEST(WritableFile, SaysAFailedWriteWithTheFileAndTheReason)
{
    EXPECT_EQ(writeFailure("x.wav", "No space left on device"),
              "unable to write the file \"x.wav\": No space left on device");
}

} // namespace

} // namespace dstar
