#ifndef DSVTDUMP_TERMINAL_TEXT_H
#define DSVTDUMP_TERMINAL_TEXT_H

#include <string>

namespace dstar {

// Bytes from the network or a file, made safe to show on a terminal: printable
// ASCII stands as it is, a backslash becomes "\\", and every other byte (control
// bytes, DEL, NUL, anything above 0x7E) becomes "\xHH" in lower-case hex, as
// ls -b and tcpdump show them. No escape sequence, line end or NUL can pass, so
// what a sender puts in a callsign or a message can neither drive the terminal
// nor forge a line of the report.
std::string terminalText(const std::string& bytes);

} // namespace dstar

#endif
