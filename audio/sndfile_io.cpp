/*
 * Lets libsndfile work on either a stdio stream or a vector of bytes; each callback picks the side
 * by whether file is set. The SndfileBytes handed over as user data holds the shared state: a
 * stream keeps its own position, while the vector's is in the position field. Failed stream seeks,
 * reads and writes leave their errno in failure, which the caller looks at after the library
 * returns.
 */
#include "audio/sndfile_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace dstar {

namespace {

SndfileBytes& of(void* data)
{
    return *static_cast<SndfileBytes*>(data);
}

sf_count_t tell(void* data)
{
    SndfileBytes& io = of(data);
    return io.file != nullptr ? sf_count_t(std::ftell(io.file)) : io.position;
}

sf_count_t length(void* data)
{
    SndfileBytes& io = of(data);
    if (io.file == nullptr)
        return sf_count_t(io.bytes->size());
    // The stream is put back where it was, because asking for the length must not move the
    // library's next read or write.
    const long here = std::ftell(io.file);
    if (here < 0 || std::fseek(io.file, 0, SEEK_END) != 0)
        return -1;
    const long end = std::ftell(io.file);
    std::fseek(io.file, here, SEEK_SET);
    return sf_count_t(end);
}

sf_count_t seek(sf_count_t offset, int whence, void* data)
{
    SndfileBytes& io = of(data);
    if (io.file != nullptr) {
        // A seek writes out what the stream holds: its failure is a write's.
        if (std::fseek(io.file, long(offset), whence) != 0) {
            if (io.failure == 0)
                io.failure = errno != 0 ? errno : EIO;
            return -1;
        }
        return sf_count_t(std::ftell(io.file));
    }
    // In a vector of 364 bytes, offset -4 from SEEK_END gives 360. A position past the end is
    // accepted; a later write there fills the gap with zeros.
    const sf_count_t base = whence == SEEK_SET ? 0
        : whence == SEEK_CUR                   ? io.position
                                               : sf_count_t(io.bytes->size());
    if (base + offset < 0)
        return -1;
    io.position = base + offset;
    return io.position;
}

sf_count_t read(void* buffer, sf_count_t count, void* data)
{
    SndfileBytes& io = of(data);
    if (io.file != nullptr) {
        const size_t done = std::fread(buffer, 1, size_t(count), io.file);
        if (done < size_t(count) && std::ferror(io.file) && io.failure == 0)
            io.failure = errno;
        return sf_count_t(done);
    }
    const sf_count_t size = sf_count_t(io.bytes->size());
    // With 100 bytes, position 90 and count 20, only 10 are copied; at the end the result is 0.
    const sf_count_t done = std::max<sf_count_t>(0, std::min(count, size - io.position));
    std::copy(io.bytes->begin() + io.position, io.bytes->begin() + io.position + done,
              static_cast<uint8_t*>(buffer));
    io.position += done;
    return done;
}

sf_count_t write(const void* buffer, sf_count_t count, void* data)
{
    SndfileBytes& io = of(data);
    if (io.file != nullptr) {
        const size_t done = std::fwrite(buffer, 1, size_t(count), io.file);
        // EIO stands in when errno is 0, since a failure of 0 would mean that nothing went wrong.
        if (done < size_t(count) && io.failure == 0)
            io.failure = errno != 0 ? errno : EIO;
        return sf_count_t(done);
    }
    const uint8_t* from = static_cast<const uint8_t*>(buffer);
    // The vector grows only when a write passes its end, so rewriting a header at position 0 keeps
    // the samples behind it.
    const size_t end = size_t(io.position + count);
    if (io.bytes->size() < end)
        io.bytes->resize(end);
    std::copy(from, from + count, io.bytes->begin() + io.position);
    io.position += count;
    return count;
}

// The order is that of SF_VIRTUAL_IO's fields: length, seek, read, write, tell.
SF_VIRTUAL_IO callbacks = {length, seek, read, write, tell};

} // namespace

SF_VIRTUAL_IO* sndfileIo()
{
    return &callbacks;
}

} // namespace dstar
