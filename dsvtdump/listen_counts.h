#ifndef DSVTDUMP_LISTEN_COUNTS_H
#define DSVTDUMP_LISTEN_COUNTS_H

#include <cstddef>
#include <cstdint>

namespace dstar {

// What listening has seen, for the line at its end.
struct ListenCounts {
    size_t received = 0;       // datagrams read
    uint32_t dropped = 0;      // datagrams the kernel dropped, its queue full
    size_t failedReads = 0;    // reads of the socket that failed and were tried again
    size_t strays = 0;         // datagrams that were not link packets
    size_t endedAtLimit = 0;   // streams ended to make room for a new one
    size_t straysNotShown = 0; // with -v: not kept, more having come at once than it holds
};

} // namespace dstar

#endif
