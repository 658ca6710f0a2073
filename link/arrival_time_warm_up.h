#ifndef LINK_ARRIVAL_TIME_WARM_UP_H
#define LINK_ARRIVAL_TIME_WARM_UP_H

namespace dstar {

// Linux stamps arrivals lazily: when the first socket of the system asks for
// stamps (enableArrivalTimes), a work queue turns stamping on a little later, and
// a datagram that arrives before then is stamped when it is read. A listener that
// times what it receives calls this once at its start.
//
// Sends datagrams to a socket of its own on loopback, with stamps on, until one
// is stamped before it was read (at most 200, 1 ms apart), and closes it. False
// when none was: no loopback, a kernel that stamps nothing, or Windows, which
// stamps no datagram.
bool warmUpArrivalTimes();

} // namespace dstar

#endif
