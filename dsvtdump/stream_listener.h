#ifndef DSVTDUMP_STREAM_LISTENER_H
#define DSVTDUMP_STREAM_LISTENER_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dsvtdump/stream_report.h"

// A stream that has ended, with where it came from.
struct FinishedStream {
    std::unique_ptr<StreamReport> report;
    std::string source;  // "127.0.0.1:40123"
    bool silent = false; // ended by a second without a packet, not by its end frame
    // With capturing on: the first header copy and every data frame, as received.
    std::vector<std::vector<uint8_t>> packets;
};

// Listens on a UDP address and port, as a gateway would, and puts each stream
// together as its packets arrive (by stream identifier and sender). A stream ends
// at its end frame or after a second without a packet of it. Datagrams that are
// not link packets are counted and handed out. The socket is the listener's own.
class StreamListener {
public:
    StreamListener();
    ~StreamListener();
    StreamListener(const StreamListener&) = delete;
    StreamListener& operator=(const StreamListener&) = delete;

    // Binds address (dotted IPv4) and port; false with error saying why.
    bool open(const std::string& address, uint16_t port, std::string& error);
    // Keeps the packets of each stream for a recording of it.
    void captureStreams() { capturing = true; }

    // Takes what arrives within timeoutMs (less when a signal comes), and adds
    // every stream that has ended to finished and every datagram that is not a
    // link packet to strays. False when waiting failed other than by a signal.
    bool poll(int timeoutMs, std::vector<FinishedStream>& finished,
              std::vector<std::vector<uint8_t>>& strays);
    // Ends every stream still open, in the order they began.
    void finishAll(std::vector<FinishedStream>& finished);

    size_t strayCount() const { return strays; }

private:
    struct OpenStream {
        FinishedStream stream;
        int64_t lastNs;
        uint64_t order;
    };
    void finish(std::map<std::string, OpenStream>::iterator open, bool silent,
                std::vector<FinishedStream>& finished);

    int socketHandle;
    std::map<std::string, OpenStream> streams; // by sender and stream identifier
    uint64_t began;
    size_t strays;
    bool capturing;
};

#endif
