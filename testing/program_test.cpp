/*
 * Supplies what end-to-end tests need around a program: its path and options, a locale, a bound
 * receiver, checks on the streams it sent, and a named pipe for its input. GatewayTest binds the
 * receiver in SetUp, before a test body starts a program, so that expectRefused can tell from its
 * queue whether something was sent. The stream checks sort datagrams by source port first and
 * compare identifiers afterwards. A PipeFile is created before the program starts, opened by
 * waitForReader, then written and closed.
 */
#include "testing/program_test.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "link/udp_endpoint.h"
#include "testing/scratch_folder.h"
#include "testing/stream_checks.h"

// LC_ALL outranks LANG and the other LC_ variables, so the machine's own settings do not show
// through.
const Environment UTF8_LOCALE = {{"LC_ALL", "C.UTF-8"}};
const Environment C_LOCALE = {{"LC_ALL", "C"}};

std::string programUnderTest(const std::string& builtPath)
{
    const char* folder = std::getenv("TEST_PROGRAM_FOLDER");
    if (folder == nullptr || *folder == '\0')
        return builtPath;
    // "build/bin/tool" with the folder "/opt/x" gives "/opt/x/tool"; a path without a slash is
    // kept whole, as npos + 1 is 0. The name with ".exe" is taken only when the plain one is
    // missing and it exists, so when neither does, the plain name is returned.
    const std::string program = std::string(folder) + "/" + builtPath.substr(builtPath.rfind('/') + 1);
    // A folder of Windows programs holds program.exe.
    return ::access(program.c_str(), F_OK) != 0 && ::access((program + ".exe").c_str(), F_OK) == 0
        ? program + ".exe"
        : program;
}

bool isWindowsProgram(const std::string& path)
{
    return path.size() > 4 && path.compare(path.size() - 4, 4, ".exe") == 0;
}

namespace {

bool isUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the length: 0xC3 >> 5 is 6, so two bytes. A continuation
        // byte in this place, or 0xF8 and above, gives 0 and is refused.
        const size_t length = lead < 0x80 ? 1
            : (lead >> 5) == 0x6          ? 2
            : (lead >> 4) == 0xE          ? 3
            : (lead >> 3) == 0x1E         ? 4
                                          : 0;
        // A sequence cut off by the end of the text is refused here, which also keeps the loop
        // below within the text.
        if (length == 0 || i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k) {
            // Every byte after the lead must have the form 10xxxxxx.
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2)
                return false;
        }
        i += length;
    }
    return true;
}

} // namespace

const char WINE_MAKES_THE_SOCKETS[] =
    "skipped for a Windows program: Wine's server makes its sockets, outside its network namespace and "
    "descriptor limit";
const char WINE_READS_NO_NAMED_PIPE[] =
    "skipped for a Windows program: Wine does not read a named pipe as a file";
const char MEMCHECK_CANNOT_RUN_WINE[] =
    "skipped for Windows programs: valgrind cannot check a program under Wine";

bool reachesTheProgramAsGiven(const std::string& program, const std::vector<std::string>& arguments,
                              const Environment& environment)
{
    if (!isWindowsProgram(program))
        return true;
    // The environment is compared as a whole: one that holds LC_ALL=C among other variables does
    // not equal C_LOCALE.
    return environment != C_LOCALE && std::all_of(arguments.begin(), arguments.end(), isUtf8);
}

ProgramOptions optionsOf(const std::vector<std::string>& arguments, const Environment& environment)
{
    ProgramOptions options;
    options.arguments = arguments;
    options.environment = environment;
    return options;
}

// The locale is built under a name such as "en_US.ISO-8859-1", which LC_ALL then selects in the
// folder that LOCPATH names. On any nonzero status of the command, environment is left as it was.
bool buildLocale(const ScratchFolder& folder, const std::string& locale, const std::string& charmap,
                 Environment& environment)
{
    const std::string name = locale + "." + charmap;
    const std::string command =
        "localedef -i " + locale + " -f " + charmap + " '" + folder.path + "/" + name + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return false;
    environment = {{"LOCPATH", folder.path}, {"LC_ALL", name}};
    return true;
}

void GatewayTest::SetUp()
{
    receiver = std::make_unique<GatewayReceiver>(GATEWAY_PORT);
    // A fatal failure in SetUp keeps the test's body from running, so no program starts without a
    // receiver.
    ASSERT_TRUE(receiver->isBound()) << receiver->bindError();
}

void GatewayTest::expectRefused(const RunResult& result, const std::string& standardError,
                                const std::string& name)
{
    EXPECT_EQ(result.exitStatus, 1) << name;
    EXPECT_EQ(result.standardError, standardError) << name;
    EXPECT_EQ(receiver->takeQueued().size(), 0u) << name << ": something was sent";
}

std::map<uint16_t, std::vector<Datagram>> streamsBySender(const std::vector<Datagram>& datagrams)
{
    std::map<uint16_t, std::vector<Datagram>> bySender;
    // The map makes a port's entry only as it adds a datagram, so no stream in it is empty.
    for (const Datagram& datagram : datagrams)
        bySender[datagram.sourcePort].push_back(datagram);
    return bySender;
}

std::set<uint16_t> expectStreamsOfTheirOwn(const std::vector<Datagram>& datagrams, size_t streams,
                                           size_t datagramsEach)
{
    const std::map<uint16_t, std::vector<Datagram>> bySender = streamsBySender(datagrams);
    std::set<uint16_t> ids;
    EXPECT_EQ(bySender.size(), streams);
    for (const auto& entry : bySender) {
        const std::vector<Datagram>& stream = entry.second;
        EXPECT_EQ(stream.size(), datagramsEach) << "stream from port " << entry.first;
        // Every later datagram is held to the first one's identifier. If three streams carry 7, 9
        // and 7, ids holds two values and the last check fails.
        const uint16_t id = streamIdOf(stream[0].bytes);
        ids.insert(id);
        for (size_t i = 1; i < stream.size(); ++i)
            EXPECT_EQ(streamIdOf(stream[i].bytes), id) << "datagram " << i << " of one stream";
    }
    EXPECT_EQ(ids.size(), streams) << "programs started together shared a stream identifier";
    return ids;
}

// EXPECT rather than ASSERT, which returns from its function and cannot be used in a constructor.
PipeFile::PipeFile(const std::string& path) : pipePath(path), handle(-1)
{
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
}

PipeFile::~PipeFile()
{
    close();
}

// Until a reader has the pipe open, each try fails and sleeps 1 ms, so timeoutMs counts tries and
// the wait can last somewhat longer. Once open, the handle is set back to blocking, so that a
// write larger than the pipe's free space waits for the reader. With the handle already open it
// returns true at once.
bool PipeFile::waitForReader(int timeoutMs)
{
    // Opening the writing end without blocking succeeds once a reader has the pipe open.
    for (int tries = 0; handle < 0 && tries < timeoutMs; ++tries) {
        handle = ::open(pipePath.c_str(), O_WRONLY | O_NONBLOCK);
        if (handle < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (handle < 0)
        return false;
    ::fcntl(handle, F_SETFL, 0);
    return true;
}

// False before waitForReader has succeeded, and also when only part of the bytes was written.
bool PipeFile::write(const std::string& bytes)
{
    return handle >= 0 && ::write(handle, bytes.data(), bytes.size()) == ssize_t(bytes.size());
}

bool PipeFile::write(const Bytes& bytes)
{
    return write(std::string(bytes.begin(), bytes.end()));
}

void PipeFile::close()
{
    if (handle >= 0)
        ::close(handle);
    // Makes a second close, such as the destructor's, do nothing, and lets waitForReader open the
    // pipe again.
    handle = -1;
}
