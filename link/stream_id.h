#ifndef LINK_STREAM_ID_H
#define LINK_STREAM_ID_H

#include <cstdint>

namespace dstar {

// Draws the identifier that tells this run's stream from every other at the
// receiver: 1 to 65535, from the runtime library's generator. The generator is
// seeded at the first draw of the process from a source that differs between runs
// and between processes started at the same moment, so draw once per run.
uint16_t drawStreamId();

// The seed of that first draw: system entropy mixed with the clock and the process
// number, so that it differs between runs and between processes started together.
unsigned streamIdSeed();

} // namespace dstar

#endif
