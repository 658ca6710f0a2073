/*
 * Makes a FIFO and feeds its reader step by step. The order is waitForReader, which opens the
 * writing end, then the writes, then close; until waitForReader has succeeded, write returns
 * false.
 */
#include "testing/pipe_file.h"

#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace dstar {

PipeFile::PipeFile(const std::string& path) : pipePath(path), handle(-1)
{
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
}

PipeFile::~PipeFile()
{
    close();
}

bool PipeFile::waitForReader(int timeoutMs)
{
    // Opening the writing end without blocking succeeds once a reader has the pipe open.
    for (int tries = 0; handle < 0 && tries < timeoutMs; ++tries) {
        // A blocking open would wait for a reader without limit; this one fails at once, and the
        // loop retries about every millisecond.
        handle = ::open(pipePath.c_str(), O_WRONLY | O_NONBLOCK);
        if (handle < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Once open, the pipe is set back to blocking, so a large write waits for room instead of
    // coming up short.
    if (handle < 0)
        return false;
    ::fcntl(handle, F_SETFL, 0);
    return true;
}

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
    // Makes a second close, such as the destructor's, harmless.
    handle = -1;
}

} // namespace dstar
