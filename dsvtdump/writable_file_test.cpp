/*
 * Checks that checkWritableFile tells writable names from others without changing the folder, and
 * that writeFailure words the message. Each name is tried in a scratch folder, whose list of files
 * and kept content are compared afterwards. The reason for a folder is taken from the system
 * first, as its words differ by platform.
 */
#include "dsvtdump/writable_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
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
    // Read at once, before another call can change errno.
    const std::string folderError = std::strerror(errno);
    const std::string kept = folder.write("kept.wav", "what it held");
    // One its user may write but not read (root reads it all the same).
    const std::string writeOnly = folder.write("write-only.wav", "what it held");
    // Replaces all the permissions, so the owner's right to read goes too.
    std::filesystem::permissions(writeOnly, std::filesystem::perms::owner_write);
    struct Case {
        std::string name;
        std::string fileName;
        std::string error; // empty: writable
    };
    // Opening to append can create a file but not its parent folder, so the last row fails where
    // the first succeeds.
    const std::vector<Case> cases = {
        {"a new file", folder.path + "/new.wav", ""},
        {"a file that is there", kept, ""},
        {"a file that may be written but not read", writeOnly, ""},
        {"an empty name", "", "unable to write the file \"\": No such file or directory"},
        {"a folder", folder.path, "unable to write the file \"" + folder.path + "\": " + folderError},
        {"a folder that is not there", folder.path + "/missing/x.wav",
         "unable to write the file \"" + folder.path + "/missing/x.wav\": No such file or directory"},
    };
    for (const Case& row : cases) {
        // Fresh for each row, so a writable name must leave it empty.
        std::string error;
        EXPECT_EQ(checkWritableFile(row.fileName, error), row.error.empty()) << row.name;
        EXPECT_EQ(error, row.error) << row.name;
    }
    EXPECT_EQ(filesIn(folder.path), (std::vector<std::string>{"kept.wav", "write-only.wav"}))
        << "a file made to find out is removed, one that was there is kept";
    // The check opens to append, which does not truncate, so the old content must still be there.
    EXPECT_EQ(readFile(kept), "what it held");
}

TEST(WritableFile, SaysAFailedWriteWithTheFileAndTheReason)
{
    // Only the wording is tested: no file is touched, and the reason is passed in rather than read
    // from errno.
    EXPECT_EQ(writeFailure("x.wav", "No space left on device"),
              "unable to write the file \"x.wav\": No space left on device");
}

} // namespace

} // namespace dstar
