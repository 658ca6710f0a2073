#ifndef DSVTDUMP_STREAM_LISTENER_H
#define DSVTDUMP_STREAM_LISTENER_H

#include <cstdint>
#include <string>
#include <vector>

#include "dsvtdump/report_format.h"
#include "dsvtdump/stream_table.h"
#include "link/socket_platform.h"

namespace dstar {

// Listens on a UDP address and port, as a gateway would, and hands every
// datagram to a stream table (see StreamTable: how streams begin and end). The
// socket is the listener's own, with a receive queue as large as the kernel
// grants up to RECEIVE_BUFFER_BYTES and the kernel's count of drops on.
class StreamListener {
public:
    static constexpr int RECEIVE_BUFFER_BYTES = 8 << 20;

    // capture, voice: where streams and their voice are written as they go,
    // null for nowhere; they must outlive the listener.
    explicit StreamListener(CaptureWriter* capture = nullptr, VoiceWriter* voice = nullptr);
    ~StreamListener();
    StreamListener(const StreamListener&) = delete;
    StreamListener& operator=(const StreamListener&) = delete;

    // Binds address (dotted IPv4) and port; false with error saying why.
    bool open(const std::string& address, uint16_t port, std::string& error);
    // Keeps a copy of each datagram that is not a link packet, for poll to hand
    // out, as long as those of one poll come to at most heldBytes; the others are
    // counted (ListenCounts::straysNotShown).
    static constexpr size_t STRAYS_HELD_BYTES = 1 << 20;
    void keepStrays(size_t heldBytes = STRAYS_HELD_BYTES)
    {
        keepingStrays = true;
        strayBytesHeld = heldBytes;
    }
    // The port it listens on (host byte order), 0 before open.
    uint16_t port() const { return socketHandle >= 0 ? boundPort(socketHandle) : 0; }
    // The receive queue the kernel granted, in bytes (0 when unknown).
    int receiveBuffer() const { return bufferBytes; }

    // Takes what arrives within timeoutMs (less when a signal comes), and adds
    // every stream that has ended to finished and (with keepStrays) every
    // datagram that is not a link packet to strays. False with error when
    // waiting failed other than by a signal, or writing a capture failed.
    bool poll(int timeoutMs, std::vector<FinishedStream>& finished, std::vector<std::vector<uint8_t>>& strays,
              std::string& error);
    // Ends every stream still open, in the order they began (see
    // StreamTable::finishAll, also after a failed write).
    bool finishAll(std::vector<FinishedStream>& finished, std::string& error);
    // Forgets every stream still open and what was written of its capture.
    bool discardAll(std::string& error) { return table.discardAll(error); }

    ListenCounts counts() const;

private:
    SocketLibrary library;
    int socketHandle;
    int bufferBytes;
    StreamTable table;
    bool keepingStrays;
    size_t failedReads;
    size_t strayBytesHeld;
    size_t straysNotKept;
    std::vector<uint8_t> buffer; // one datagram, the largest whole
};

} // namespace dstar

#endif
