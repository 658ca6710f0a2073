/*
 * Tests how files that share one base name are numbered, changed and discarded, both on disk and
 * in memory. Two builders make the FileChange values the tests pass in; each holds one closure for
 * a stdio file and one for a byte vector, so the same steps can run in either mode. A NumberedFile
 * starts blank, takes its name from the NumberedFiles object when first named or changed, and has
 * its made flag set once a change succeeds. Tests that touch the disk work in a scratch folder of
 * their own.
 */
#include "dsvtdump/numbered_files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "testing/scratch_folder.h"

namespace dstar {

namespace {

// Adds text at the file's end (or makes it of text with "wb").
FileChange adding(const std::string& text, const char* mode = "ab")
{
    FileChange change;
    change.mode = mode;
    // Both closures capture text by copy, so the change stays usable after the caller's temporary
    // string is gone.
    change.onDisk = [text](std::FILE* file, std::string&) {
        // With items of one byte, fwrite returns the bytes written, so a short write counts as
        // failure and leaves the reason unsaid.
        return std::fwrite(text.data(), 1, text.size(), file) == text.size();
    };
    // The mode plays no part here: the bytes go at the end even for "wb".
    change.inMemory = [text](std::vector<uint8_t>& bytes, std::string&) {
        bytes.insert(bytes.end(), text.begin(), text.end());
        return true;
    };
    return change;
}

// A change that fails, with reason, or with none and errno set to cause.
FileChange failing(const std::string& reason, int cause)
{
    FileChange change;
    change.mode = "ab";
    change.onDisk = [reason, cause](std::FILE*, std::string& said) {
        said = reason;
        // Set last, since assigning the string before it may allocate and so disturb errno.
        errno = cause;
        return false;
    };
    // cause is left out: the in-memory closure leaves errno alone and gives its reason only
    // through said.
    change.inMemory = [reason](std::vector<uint8_t>&, std::string& said) {
        said = reason;
        return false;
    };
    return change;
}

TEST(NumberedFiles, NamesLaterFilesAfterTheFirst)
{
    struct Case {
        std::string name;
        std::string fileName;
        unsigned long n;
        std::string expected;
    };
    // The number goes before the extension of the last path component, and number 1 changes
    // nothing. The dot in "v1.0" belongs to a folder and the leading dot of ".capture" starts no
    // extension, so in both cases the number lands at the very end.
    const std::vector<Case> cases = {
        {"the first stream", "capture.dvtool", 1, "capture.dvtool"},
        {"the second", "capture.dvtool", 2, "capture-2.dvtool"},
        {"in a folder with a dot", "/srv/v1.0/capture.dvtool", 12, "/srv/v1.0/capture-12.dvtool"},
        {"no extension", "/srv/v1.0/capture", 3, "/srv/v1.0/capture-3"},
        {"a hidden file", "/tmp/.capture", 2, "/tmp/.capture-2"},
    };
    for (const Case& row : cases)
        EXPECT_EQ(numberedFileName(row.fileName, row.n), row.expected) << row.name;
}

TEST(NumberedFiles, NamesEachFileOnceInTheOrderNamedAndAChangedOneFirst)
{
    // Held in memory, so that no "voice.wav" appears in the working folder.
    NumberedFiles files("voice.wav", true);
    NumberedFile first;
    NumberedFile second;
    NumberedFile third;
    files.name(first);
    files.name(first); // once
    std::string error;
    // second was never passed to name: the change itself gives it the next free number, 2, before
    // third asks for one.
    ASSERT_TRUE(files.change(second, adding("b"), error)) << error;
    files.name(third);
    EXPECT_EQ(first.name, "voice.wav");
    EXPECT_EQ(second.name, "voice-2.wav");
    EXPECT_EQ(third.name, "voice-3.wav");
    // Three calls of name and one change give three names, because the repeated call for first
    // takes no new number.
    EXPECT_EQ(files.named(), 3u);
    // Naming alone makes no file; only second was changed.
    EXPECT_FALSE(first.made);
    EXPECT_TRUE(second.made);
}

TEST(NumberedFiles, WritesEachChangeToItsFileOnDiskOrInMemory)
{
    for (const bool inMemory : {false, true}) {
        const std::string where = inMemory ? "in memory" : "on disk";
        // A new folder for each pass, so the in-memory pass can't find files the disk pass wrote.
        const ScratchFolder folder;
        NumberedFiles files(folder.path + "/x.dvtool", inMemory);
        NumberedFile first;
        NumberedFile second;
        std::string error;
        ASSERT_TRUE(files.change(first, adding("one"), error)) << where << ": " << error;
        ASSERT_TRUE(files.change(second, adding("two"), error)) << where << ": " << error;
        // Going back to first after second was written shows that each change reaches the file by
        // its own name: "one" and " more" give "one more", and second stays "two".
        ASSERT_TRUE(files.change(first, adding(" more"), error)) << where << ": " << error;
        const std::string firstName = folder.path + "/x.dvtool";
        const std::string secondName = folder.path + "/x-2.dvtool";
        if (inMemory) {
            EXPECT_TRUE(filesIn(folder.path).empty()) << where;
            // Fatal on a mismatch, because the lookup by name below would throw if the entry were
            // absent.
            ASSERT_EQ(files.files().size(), 2u) << where;
            const std::vector<uint8_t>& bytes = files.files().at(firstName);
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "one more") << where;
        } else {
            EXPECT_TRUE(files.files().empty()) << where;
            EXPECT_EQ(readFile(firstName), "one more") << where;
            EXPECT_EQ(readFile(secondName), "two") << where;
        }
        ASSERT_TRUE(files.discard(second, error)) << where << ": " << error;
        EXPECT_FALSE(second.made) << where;
        // This overload knows only the path, so unlike the one above it has no made flag to clear.
        ASSERT_TRUE(files.discard(firstName, error)) << where << ": " << error;
        EXPECT_TRUE(filesIn(folder.path).empty()) << where;
        EXPECT_TRUE(files.files().empty()) << where;
        EXPECT_TRUE(files.discard(firstName, error)) << where << ": a file that is not there";
    }
}

TEST(NumberedFiles, SaysWhyAChangeFailedAndLeavesTheFileUnmade)
{
    const ScratchFolder folder;
    const std::string file = folder.path + "/x.wav";
    const std::string missing = folder.path + "/missing/x.wav";
    struct Case {
        std::string name;
        std::string fileName;
        FileChange change;
        std::string reason; // after "unable to write the file "NAME": "
    };
    // The order matters: "r+b" needs x.wav to be absent, while the two failing changes after it
    // open the same path with "ab", which creates a file. Both of those set errno to EIO, so the
    // third row also shows that a change's own reason wins over the system's.
    const std::vector<Case> cases = {
        {"a folder that is not there", missing, adding("x"), std::strerror(ENOENT)},
        {"a file opened to be changed that is not there", file, adding("x", "r+b"), std::strerror(ENOENT)},
        {"a change with a reason of its own", file, failing("the library's reason", EIO),
         "the library's reason"},
        {"a change that leaves the reason to the system", file, failing("", EIO), std::strerror(EIO)},
    };
    for (const Case& row : cases) {
        NumberedFiles files(row.fileName);
        NumberedFile numbered;
        std::string error;
        EXPECT_FALSE(files.change(numbered, row.change, error)) << row.name;
        EXPECT_EQ(error, "unable to write the file \"" + row.fileName + "\": " + row.reason) << row.name;
        EXPECT_FALSE(numbered.made) << row.name;
        // The name is given before the write is tried, so a failed change still leaves it set,
        // with made false.
        EXPECT_EQ(numbered.name, row.fileName) << row.name;
    }
    // In memory the change's own reason is said.
    NumberedFiles memory("m.wav", true);
    NumberedFile numbered;
    std::string error;
    EXPECT_FALSE(memory.change(numbered, failing("the library's reason", 0), error));
    EXPECT_EQ(error, "unable to write the file \"m.wav\": the library's reason");
}

TEST(NumberedFiles, DiscardsOnlyAFileItMade)
{
    const ScratchFolder folder;
    const std::string kept = folder.write("x.dvtool", "someone else's");
    // The first name is the base name itself, so unmade comes to bear the name of a file that
    // already exists.
    NumberedFiles files(kept);
    NumberedFile unmade;
    files.name(unmade);
    std::string error;
    // Success here means nothing had to be done: made is false, so the file of that name stays.
    EXPECT_TRUE(files.discard(unmade, error)) << error;
    EXPECT_EQ(readFile(kept), "someone else's");

    // One that cannot be removed says so: a folder with a file in it.
    ASSERT_TRUE(std::filesystem::create_directory(folder.path + "/full"));
    // The temporary stream closes at the end of this statement, so the file is in place before the
    // discard.
    std::ofstream(folder.path + "/full/inside") << "x";
    EXPECT_FALSE(files.discard(folder.path + "/full", error));
    const std::string failure = "unable to remove the file \"" + folder.path + "/full\": ";
    // Only the start is compared, because the system's reason that follows may differ between
    // platforms.
    EXPECT_EQ(error.compare(0, failure.size(), failure), 0) << error;
}

} // namespace

} // namespace dstar
