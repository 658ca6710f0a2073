#ifndef DSVTDUMP_LISTENING_H
#define DSVTDUMP_LISTENING_H

#include <cstdint>
#include <string>

#include "link/gateway_address.h"
#include "link/program_front.h"

namespace dstar {

// What the command line asks of listening.
struct ListenOptions {
    std::string address = GATEWAY_HOST;
    uint16_t port = GATEWAY_PORT;
    unsigned long count = 0; // streams to show before exiting; 0: until interrupted
    bool json = false;       // one JSON object a stream
    bool verbose = false;    // also each datagram that is not a link packet, in hex
    bool capturing = false;  // each stream written to captureFile (then captureFile-2 ...)
    std::string captureFile;
    bool voicing = false; // each stream's voice written to voiceFile (then voiceFile-2 ...)
    std::string voiceFile;
};

// dsvtdump's listening: binds the address, shows every stream once it has ended,
// until count streams were shown or an interrupt came (then what is still open),
// and ends with the line of what was received and lost. Gives the exit status:
// 0, or 1 after front's refusal (the address cannot be bound, waiting, a
// capture or the voice's file failed).
int listenForStreams(const ListenOptions& options, ProgramFront& front);

} // namespace dstar

#endif
