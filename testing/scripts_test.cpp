// scripts/setup against stand-ins of dpkg-query, apt-get and sudo put first on
// its PATH: what it says it installs and why, and where apt-get's output goes
// (a log kept only when apt-get fails). What setup and build-cross say when
// apt-get fails, offline too. build-windows against stand-ins of the tools it
// runs: a folder configured before is configured again. The cache of
// scripts/cache: which entries it trusts.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "testing/build_paths.h"
#include "testing/fault_report.h"
#include "testing/program_run.h"
#include "testing/scratch_folder.h"

namespace dstar {

namespace {

const std::string SETUP = std::string(SCRIPTS_FOLDER) + "/setup";

const std::string BASE_PACKAGES =
    "g++ make cmake ccache libwxgtk3.2-dev libsndfile1-dev libsoxr-dev libkissfft-dev "
    "nlohmann-json3-dev libgtest-dev locales valgrind groff-base mandoc man-db "
    "libfaketime flite1-dev libespeak-ng-dev";

// Splits at newlines and drops them. A newline at the end adds no empty line: "a\nb\n" and "a\nb"
// both give two lines, while "a\n\n" gives "a" and an empty one.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        // Without a further newline end is npos, and substr cuts the oversized length down to what
        // is left.
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

bool startsWith(const std::string& text, const std::string& start)
{
    // A text shorter than start compares unequal, so no length check is needed.
    return text.compare(0, start.size(), start) == 0;
}

TEST(Setup, SaysWhatItInstallsAndWhyAndShowsAptsOutputOnlyWhenAptFails)
{
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        bool installed;   // dpkg-query finds every package installed
        int aptStatus;    // apt-get's exit status
        std::string said; // the first line on standard output
        std::string packages;
    };
    const Row rows[] = {
        {"every package installed",
         {},
         true,
         0,
         "setup: the Debian packages for building and testing the programs are installed",
         ""},
        {"apt-get installs them",
         {},
         false,
         0,
         "setup: installing 18 Debian packages for building and testing the programs, with apt-get ",
         BASE_PACKAGES},
        {"apt-get fails",
         {},
         false,
         100,
         "setup: installing 18 Debian packages for building and testing the programs, with apt-get ",
         BASE_PACKAGES},
        {"the package's tools",
         {"package"},
         false,
         0,
         "setup: installing 22 Debian packages for building and testing the programs and their Debian "
         "package, with apt-get ",
         BASE_PACKAGES + " dpkg-dev file lintian systemd"},
    };
    for (const Row& row : rows) {
        const ScratchFolder folder;
        const auto tool = [&folder](const std::string& name, const std::string& script) {
            const std::string path = folder.write(name, "#!/bin/sh\n" + script);
            EXPECT_EQ(::chmod(path.c_str(), 0755), 0) << path;
        };
        tool("dpkg-query", row.installed ? "echo 'install ok installed'\n" : "exit 1\n");
        // As much output as apt-get gives on a fresh machine, and its calls; a
        // failure of dpkg's where it fails.
        tool("apt-get",
             "echo \"$*\" >> '" + folder.path +
                 "/calls'\n"
                 "i=0; while [ $i -lt 1000 ]; do echo \"Get:$i apt's line $i\"; i=$((i + 1)); done\n" +
                 (row.aptStatus == 0
                      ? ""
                      : "echo 'E: Sub-process /usr/bin/dpkg returned an error code (1)' >&2\n") +
                 "exit " + std::to_string(row.aptStatus) + "\n");
        tool("sudo", "exec \"$@\"\n");
        ProgramOptions options;
        options.hostTool = true; // a script of this machine, in a cross build too
        options.arguments = row.arguments;
        options.environment = {{"PATH", folder.path + ":" + std::getenv("PATH")}, {"TMPDIR", folder.path}};
        ProgramRun setup(SETUP, options);
        const int status = setup.wait();
        expectNoFaultReport(setup, row.name);

        const std::vector<std::string> said = linesOf(setup.standardOutput());
        ASSERT_FALSE(said.empty()) << row.name;
        EXPECT_TRUE(startsWith(said[0], row.said)) << row.name << ": " << said[0];
        EXPECT_EQ(setup.standardOutput().find("Get:"), std::string::npos)
            << row.name << ": apt-get's output was shown\n"
            << setup.standardOutput();
        const std::string calls = readFile(folder.path + "/calls");
        if (row.installed) {
            EXPECT_EQ(status, 0) << row.name;
            EXPECT_EQ(said.size(), 1u) << row.name << "\n" << setup.standardOutput();
            EXPECT_EQ(calls, "") << row.name << ": apt-get was run";
            continue;
        }
        // What, how and why; then where apt-get's output goes.
        EXPECT_TRUE(said[0].find("as root: " + row.packages) != std::string::npos ||
                    said[0].find("through sudo: " + row.packages) != std::string::npos)
            << row.name << ": " << said[0];
        ASSERT_GE(said.size(), 2u) << row.name;
        const std::string logIntroduced = "setup: apt-get's output goes to ";
        ASSERT_TRUE(startsWith(said[1], logIntroduced + folder.path + "/dstar-inject-setup."))
            << row.name << ": " << said[1];
        const std::string log = said[1].substr(logIntroduced.size());
        EXPECT_TRUE(startsWith(calls, "-o DPkg::Lock::Timeout=600 update -q\n")) << row.name << ": " << calls;
        if (row.aptStatus == 0) {
            EXPECT_EQ(status, 0) << row.name;
            EXPECT_EQ(said.size(), 3u) << row.name << "\n" << setup.standardOutput();
            EXPECT_NE(calls.find("install -y -q --no-install-recommends " + row.packages + "\n"),
                      std::string::npos)
                << row.name << ": " << calls;
            EXPECT_EQ(setup.standardError(), "") << row.name;
            EXPECT_NE(::access(log.c_str(), F_OK), 0)
                << row.name << ": apt-get's log was left behind in " << log;
        } else {
            EXPECT_NE(readFile(log).find("Get:999 apt's line 999\n"), std::string::npos)
                << row.name << ": apt-get's output is not in " << log;
            EXPECT_EQ(status, 1) << row.name;
            EXPECT_EQ(said.size(), 2u) << row.name << "\n" << setup.standardOutput();
            // apt's error, then the cause, last; not its thousand lines.
            EXPECT_EQ(
                setup.standardError(),
                "E: Sub-process /usr/bin/dpkg returned an error code (1)\n"
                "setup: apt-get failed: Sub-process /usr/bin/dpkg returned an error code (1) (its output: " +
                    log + ")\n")
                << row.name;
        }
    }
}

// Offline, apt-get update only warns that it could not fetch the archive's
// indexes, and what fails after it (packages it cannot locate, archives it
// cannot fetch) follows from that: each script says so last, in one line, with
// apt's first errors before it and its whole output in a log. apt-get here is a
// stand-in that answers as apt-get does without a network.
TEST(AptFailure, SetupAndBuildCrossSayLastInOneLineThatTheArchiveWasOutOfReach)
{
    struct Row {
        const char* name;
        std::string script;
        std::vector<std::string> arguments;
        std::string logPrefix; // where the script keeps apt-get's output, in TMPDIR
    };
    const Row rows[] = {
        {"setup", SETUP, {}, "dstar-inject-setup."},
        {"build-cross", std::string(SCRIPTS_FOLDER) + "/build-cross", {"arm64"}, "dstar-inject-build-cross."},
    };
    const std::string cause = "Temporary failure resolving 'deb.debian.org'";
    for (const Row& row : rows) {
        const ScratchFolder folder;
        const auto tool = [&folder](const std::string& name, const std::string& script) {
            const std::string path = folder.write(name, "#!/bin/sh\n" + script);
            EXPECT_EQ(::chmod(path.c_str(), 0755), 0) << path;
        };
        // setup finds every package missing, and build-cross's setup every one there.
        tool("dpkg-query", row.arguments.empty() ? "exit 1\n" : "echo 'install ok installed'\n");
        tool("sudo", "exec \"$@\"\n");
        tool("apt-get",
             "for word in \"$@\"; do\n"
             "  case $word in\n"
             "  update)\n"
             "    i=0; while [ $i -lt 500 ]; do echo \"Ign:$i http://deb.debian.org/debian bookworm "
             "InRelease\"; i=$((i + 1)); done\n"
             "    echo 'Err:1 http://deb.debian.org/debian bookworm InRelease'\n"
             "    echo \"  " +
                 cause +
                 "\"\n"
                 "    echo \"W: Failed to fetch http://deb.debian.org/debian/dists/bookworm/InRelease  " +
                 cause +
                 "\" >&2\n"
                 "    echo 'W: Some index files failed to download. They have been ignored, or old "
                 "ones used instead.' >&2\n"
                 "    exit 0 ;;\n"
                 "  install)\n"
                 "    for package in \"$@\"; do\n"
                 "      case $package in -*|install) ;; *) echo \"E: Unable to locate package "
                 "$package\" >&2 ;; esac\n"
                 "    done\n"
                 "    exit 100 ;;\n"
                 "  esac\n"
                 "done\n"
                 "exit 100\n");
        ProgramOptions options;
        options.hostTool = true;
        options.arguments = row.arguments;
        options.environment = {{"PATH", folder.path + ":" + std::getenv("PATH")},
                               {"TMPDIR", folder.path},
                               {"XDG_CACHE_HOME", folder.path + "/cache"}};
        ProgramRun script(row.script, options);
        EXPECT_EQ(script.wait(), 1) << row.name;
        expectNoFaultReport(script, row.name);
        const std::vector<std::string> errors = linesOf(script.standardError());
        ASSERT_FALSE(errors.empty()) << row.name;
        // apt's first errors, each once, then the cause: a few lines, not hundreds.
        EXPECT_LE(errors.size(), 7u) << row.name << "\n" << script.standardError();
        EXPECT_EQ(script.standardError().find("Ign:"), std::string::npos) << row.name << "\n"
                                                                          << script.standardError();
        EXPECT_TRUE(startsWith(errors[0], "E: Unable to locate package ")) << row.name << ": " << errors[0];
        const std::string last = errors.back();
        const std::string said =
            std::string(row.name) + ": apt-get could not fetch from the archive: " + cause + " (its output: ";
        ASSERT_TRUE(startsWith(last, said + folder.path + "/" + row.logPrefix) && last.back() == ')')
            << row.name << ": " << last;
        const std::string log = last.substr(said.size(), last.size() - said.size() - 1);
        EXPECT_NE(readFile(log).find("Ign:499 "), std::string::npos)
            << row.name << ": apt-get's output is not in " << log;
    }
}

// build-windows in a clone of the scripts alone, against stand-ins of the
// tools it runs (dpkg-query, apt-cache, apt-get, make, ccache, wine64 and a
// cmake that records its calls and writes the cache of a folder it
// configures): its second run configures the folder again, without the
// toolchain's variables, so that it follows the environment's
// WARNINGS_AS_ERRORS as the folders of the other scripts do.
TEST(BuildWindows, ConfiguresAFolderConfiguredBeforeAgain)
{
    const ScratchFolder folder;
    const auto tool = [&folder](const std::string& name, const std::string& script) {
        const std::string path = folder.write(name, "#!/bin/sh\n" + script);
        EXPECT_EQ(::chmod(path.c_str(), 0755), 0) << path;
    };
    // Debian's espeak-ng-data, as dpkg lists it: the files whose copies the
    // Windows build takes.
    const std::string data = folder.path + "/espeak-ng-data";
    for (const char* file : {"phontab", "phonindex", "phondata", "intonations", "en_dict", "de_dict",
                             "fr_dict", "nl_dict", "it_dict", "es_dict", "ja_dict", "lang/gmw/de",
                             "lang/gmw/nl", "lang/roa/fr", "lang/roa/it", "lang/roa/es", "lang/jpx/ja"}) {
        const std::filesystem::path path = data + "/" + file;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << file;
    }
    // Its status to setup, the data's files to -L, and 1.0 for a version.
    const std::string listed = "echo '" + data + "'; echo '" + data + "/phontab'";
    tool("dpkg-query",
         "case $* in\n*Status*) echo 'install ok installed' ;;\n*-L*) " + listed +
             " ;;\n*) echo 1.0 ;;\nesac\n");
    tool("apt-cache",
         "echo \"$2:\"\n"
         "echo '  Candidate: 1.0'\n"
         "echo '     500 http://deb.debian.org/debian bookworm/main amd64 Packages'\n");
    // update leaves a source index; source PACKAGE its folder, with what the builds take from it
    // (a configure, wxWidgets' headers folder, kissfft's headers, flite's sources, headers and
    // libraries, espeak-ng's autogen.sh, headers and library, the copyright file).
    tool("apt-get",
         "for word in \"$@\"; do\n"
         "  case $word in\n"
         "  Dir::State::Lists=*) lists=${word#*=} ;;\n"
         "  update) : > \"$lists/archive_Sources\"; exit 0 ;;\n"
         "  esac\n"
         "done\n"
         "mkdir -p \"$word-1.0/include/wx/msw\"\n"
         "printf '#!/bin/sh\\nfor word in \"$@\"; do case $word in --prefix=*) mkdir -p "
         "\"${word#*=}/include/wx-3.2/wx\" ;; esac; done\\n' > \"$word-1.0/configure\"\n"
         "chmod +x \"$word-1.0/configure\"\n"
         ": > \"$word-1.0/kiss_fft.h\"\n"
         "cd \"$word-1.0\"\n"
         "mkdir -p debian src/utils build/x86_64-mingw32/lib src/include/espeak-ng src/.libs\n"
         "for file in debian/copyright include/flite.h build/x86_64-mingw32/lib/libflite.a "
         "src/include/espeak-ng/speak_lib.h src/.libs/libespeak-ng.a; do : > \"$file\"; done\n"
         "printf '#!/bin/sh\\n' > autogen.sh\n"
         "chmod +x autogen.sh\n");
    for (const char* name : {"make", "ccache", "wine64"})
        tool(name, "exit 0\n");
    tool("cmake",
         "echo \"$*\" >> '" + folder.path +
             "/calls'\n"
             "folder=\n"
             "while [ $# -gt 0 ]; do\n"
             "  case $1 in\n"
             "  -B) folder=$2; shift ;;\n"
             "  -DCMAKE_INSTALL_PREFIX=*) mkdir -p \"${1#*=}\" ;;\n"
             "  -DWINDOWS_*|-DCMAKE_CXX_COMPILER_LAUNCHER=*) settings=\"$settings ${1#-D}\" ;;\n"
             "  esac\n"
             "  shift\n"
             "done\n"
             "[ -n \"$folder\" ] || exit 0\n"
             "mkdir -p \"$folder\"\n"
             "for setting in $settings; do\n"
             "  echo \"${setting%%=*}:UNINITIALIZED=${setting#*=}\" >> \"$folder/CMakeCache.txt\"\n"
             "done\n"
             ": >> \"$folder/CMakeCache.txt\"\n");
    // The scripts copied, so that build-windows/ is made in the clone; run twice.
    const std::string clone = folder.path + "/clone";
    const std::string run = "'" + clone + "/scripts/build-windows'\n";
    ProgramOptions options;
    options.hostTool = true;
    options.arguments = {"-c",
                         "set -e\nmkdir -p '" + clone + "/scripts'\ncd '" + std::string(SCRIPTS_FOLDER) +
                             "'\ncp build-windows setup apt-log windows-environment cache compiler-cache '" +
                             clone + "/scripts/'\n" + run + "echo second run >> '" + folder.path +
                             "/calls'\n" + run};
    options.environment = {{"PATH", folder.path + ":" + std::getenv("PATH")},
                           {"TMPDIR", folder.path},
                           {"XDG_CACHE_HOME", folder.path + "/cache"}};
    ProgramRun runs("/bin/bash", options);
    ASSERT_EQ(runs.wait(), 0) << runs.standardOutput() << runs.standardError();
    expectNoFaultReport(runs);
    const std::string calls = readFile(folder.path + "/calls");
    const size_t second = calls.find("second run\n");
    ASSERT_NE(second, std::string::npos) << calls;
    const std::vector<std::string> first = linesOf(calls.substr(0, second));
    const std::vector<std::string> then = linesOf(calls.substr(second + 11));
    ASSERT_GE(first.size(), 2u) << calls;
    EXPECT_TRUE(startsWith(first[first.size() - 2],
                           "-S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake "))
        << calls;
    ASSERT_EQ(then.size(), 2u) << calls;
    EXPECT_EQ(then[0], "-S . -B build-windows -DCMAKE_CXX_COMPILER_LAUNCHER=ccache") << calls;
    EXPECT_TRUE(startsWith(then[1], "--build build-windows ")) << calls;
}

// With one package missing, and for a user who has neither root nor sudo: on a
// PATH of stand-ins alone, so that no sudo of this machine is found.
TEST(Setup, SaysOnePackageAndTellsAUserWithoutRootWhatToRun)
{
    struct Row {
        const char* name;
        std::string userId; // what id -u says
        std::vector<std::string> arguments;
        int status;
        std::string said; // standard output and error, each with its lines
        std::string errors;
    };
    // In every row ccache alone is missing, which tests the singular "1 Debian package". The
    // command suggested to the user must repeat the script's arguments, hence "windows" in the
    // last row.
    const Row rows[] = {
        {"one package, as root",
         "0",
         {},
         0,
         "setup: installing 1 Debian package for building and testing the programs, with apt-get as root: "
         "ccache\n",
         ""},
        {"one package, without root or sudo",
         "1000",
         {},
         1,
         "",
         "setup: these Debian packages are missing and installing them needs root: ccache\n"
         "setup: run it as root, from this shell with: su -c '" +
             SETUP + "'\n"},
        {"the Windows packages, without root or sudo",
         "1000",
         {"windows"},
         1,
         "",
         "setup: these Debian packages are missing and installing them needs root: ccache\n"
         "setup: run it as root, from this shell with: su -c '" +
             SETUP + " windows'\n"},
    };
    for (const Row& row : rows) {
        const ScratchFolder folder;
        const auto tool = [&folder](const std::string& name, const std::string& script) {
            const std::string path = folder.write(name, "#!/bin/sh\n" + script);
            EXPECT_EQ(::chmod(path.c_str(), 0755), 0) << path;
        };
        for (const char* name : {"bash", "grep", "mktemp", "rm", "env", "cat"})
            EXPECT_EQ(::symlink((std::string("/bin/") + name).c_str(), (folder.path + "/" + name).c_str()), 0)
                << name;
        tool("dpkg-query", "[ \"$3\" = ccache ] && exit 1; echo 'install ok installed'\n");
        // Ignores its arguments and gives the row's user, so the outcome does not depend on who
        // runs the tests.
        tool("id", "echo " + row.userId + "\n");
        tool("apt-get", "exit 0\n");
        ProgramOptions options;
        options.hostTool = true;
        options.arguments = row.arguments;
        options.environment = {{"PATH", folder.path}, {"TMPDIR", folder.path}};
        ProgramRun setup(SETUP, options);
        EXPECT_EQ(setup.wait(), row.status) << row.name << ": " << setup.standardError();
        expectNoFaultReport(setup, row.name);
        // Only the first line is compared, because the line naming the log differs from run to
        // run. No output at all becomes "", which is what the rows without root expect.
        EXPECT_EQ(linesOf(setup.standardOutput()).empty() ? "" : linesOf(setup.standardOutput())[0] + "\n",
                  row.said)
            << row.name;
        EXPECT_EQ(setup.standardError(), row.errors) << row.name;
    }
}

// An entry made and sealed as build-windows and build-cross do, then changed as
// a crash halfway or a damaged disk would leave it: only the entry as sealed is
// used again.
TEST(Cache, UsesAnEntryAgainOnlyWhileItIsAsItWasSealed)
{
    struct Row {
        const char* name;
        std::string change; // shell commands, on the entry's folder "$entry"
        bool sound;
    };
    // Each row but the first makes one change. The changed byte replaces "b" with "c", so the file
    // keeps its size of one byte and only its content tells. The redirected link points to a file
    // that exists, so looking for broken links would not find it.
    const Row rows[] = {
        {"as it was sealed", "", true},
        {"a file's byte changed", "printf c > \"$entry/other\"", false},
        {"a file emptied", ": > \"$entry/sub/file\"", false},
        {"a file removed", "rm \"$entry/sub/file\"", false},
        {"a file added", "printf d > \"$entry/sub/new\"", false},
        {"a link pointing elsewhere", "ln -sfn other \"$entry/link\"", false},
        {"a link removed", "rm \"$entry/link\"", false},
        {"no manifest: made halfway", "rm \"$entry/MANIFEST\"", false},
    };
    for (const Row& row : rows) {
        const ScratchFolder folder;
        ProgramOptions options;
        options.hostTool = true;
        // The script prints three lines: the entry's path for one set of words, the path for
        // another set, and the verdict after the change. The first path is caught in a variable
        // because the later steps work on that entry. Testing cache_is_sound in an "if" keeps set
        // -e from ending the script when the entry is refused.
        options.arguments = {"-c",
                             "set -euo pipefail\n"
                             "source '" +
                                 std::string(SCRIPTS_FOLDER) +
                                 "/cache'\n"
                                 "entry=$(cache_entry thing 'one word' 'another')\n"
                                 "echo \"$entry\"\n"
                                 "cache_entry thing 'one word' 'other'\n"
                                 "cache_lock \"$entry\"\n"
                                 "mkdir -p \"$entry/sub\" && printf a > \"$entry/sub/file\" && "
                                 "printf b > \"$entry/other\" && ln -s sub/file \"$entry/link\"\n"
                                 "cache_seal \"$entry\"\n" +
                                 row.change +
                                 "\n"
                                 "if cache_is_sound \"$entry\"; then echo sound; else echo unsound; fi\n"};
        // Puts the cache into the scratch folder, so the user's own cache is not touched and each
        // row begins with an empty one.
        options.environment = {{"XDG_CACHE_HOME", folder.path}};
        ProgramRun run("/bin/bash", options);
        // A change that fails ends the script through set -e, so status 0 also shows that the
        // row's change was really made.
        ASSERT_EQ(run.wait(), 0) << row.name << ": " << run.standardError();
        expectNoFaultReport(run, row.name);
        const std::vector<std::string> said = linesOf(run.standardOutput());
        // Locking and sealing must print nothing on standard output, or the count would be off.
        ASSERT_EQ(said.size(), 3u) << row.name << "\n" << run.standardOutput();
        EXPECT_TRUE(startsWith(said[0], folder.path + "/dstar-inject/thing-")) << row.name << ": " << said[0];
        // The two calls differ in their last word alone, "another" against "other".
        EXPECT_NE(said[1], said[0]) << row.name << ": other words, the same entry";
        EXPECT_EQ(said[2], row.sound ? "sound" : "unsound") << row.name;
    }
}

} // namespace

} // namespace dstar
