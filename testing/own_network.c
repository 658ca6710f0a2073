// own_network: runs a test in a network namespace of its own, whose loopback is
// up, so that tests which bind the gateway's port run side by side. CTest puts it
// before an end-to-end test's command (cmake/gateway_tests.cmake):
//   own_network PROGRAM [ARGUMENT...]   the program, in a namespace of its own
//   own_network --check                 makes one and sends a datagram across
//                                       its loopback: status 0, or 1 and why
// With TEST_OWN_NETWORK=off it runs the program in the network it is in: for the
// Windows programs, whose sockets Wine's one server makes outside any namespace
// of a test (scripts/test-windows then runs the tests one at a time).
// As root it makes the network namespace alone; otherwise (or where root may not,
// in a container) it makes a user namespace with it, in which the user keeps its
// own ids, so that what a test may read or write stays as it was.
// Built for the machine that runs ctest, also in a cross build; C with the C
// library alone, so that any cross or sanitizer setting of the build stays out.
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

static const char NAME[] = "own_network";

static int writeFile(const char* path, const char* text)
{
    const int handle = open(path, O_WRONLY | O_CLOEXEC);
    if (handle < 0)
        return 0;
    const size_t length = strlen(text);
    const int written = write(handle, text, length) == (ssize_t)length;
    close(handle);
    return written;
}

// A network namespace of the process's own; 0 and the reason in `failure` when
// none can be made.
static int enterNamespace(char* failure, size_t size)
{
    if (geteuid() == 0 && unshare(CLONE_NEWNET) == 0)
        return 1;
    const uid_t user = getuid();
    const gid_t group = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
        snprintf(failure, size, "no user and network namespace can be made: %s", strerror(errno));
        return 0;
    }
    char map[64];
    snprintf(map, sizeof map, "%lu %lu 1", (unsigned long)user, (unsigned long)user);
    if (!writeFile("/proc/self/uid_map", map)) {
        snprintf(failure, size, "the user's id cannot be mapped in a user namespace: %s", strerror(errno));
        return 0;
    }
    snprintf(map, sizeof map, "%lu %lu 1", (unsigned long)group, (unsigned long)group);
    if (!writeFile("/proc/self/setgroups", "deny") || !writeFile("/proc/self/gid_map", map)) {
        snprintf(failure, size, "the user's group cannot be mapped in a user namespace: %s", strerror(errno));
        return 0;
    }
    return 1;
}

static int bringLoopbackUp(char* failure, size_t size)
{
    const int handle = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    struct ifreq request;
    memset(&request, 0, sizeof request);
    strcpy(request.ifr_name, "lo");
    int up = handle >= 0 && ioctl(handle, SIOCGIFFLAGS, &request) == 0;
    if (up) {
        request.ifr_flags |= IFF_UP;
        up = ioctl(handle, SIOCSIFFLAGS, &request) == 0;
    }
    if (!up)
        snprintf(failure, size, "the loopback of a new network namespace cannot be brought up: %s",
                 strerror(errno));
    if (handle >= 0)
        close(handle);
    return up;
}

// A datagram to itself on the gateway's port, as the tests' receivers bind it.
static int loopbackCarries(char* failure, size_t size)
{
    const int handle = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    struct sockaddr_in address;
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons(40000);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const struct timeval wait = {5, 0};
    char received[4] = {0};
    const int carried = handle >= 0 && bind(handle, (struct sockaddr*)&address, sizeof address) == 0 &&
        setsockopt(handle, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait) == 0 &&
        sendto(handle, "DSVT", 4, 0, (struct sockaddr*)&address, sizeof address) == 4 &&
        recv(handle, received, sizeof received, 0) == 4 && memcmp(received, "DSVT", 4) == 0;
    if (!carried)
        snprintf(failure, size, "a datagram on the loopback of a new network namespace did not arrive: %s",
                 strerror(errno));
    if (handle >= 0)
        close(handle);
    return carried;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s PROGRAM [ARGUMENT...] | --check\n", NAME);
        return 2;
    }
    char failure[256] = "";
    if (strcmp(argv[1], "--check") == 0) {
        if (enterNamespace(failure, sizeof failure) && bringLoopbackUp(failure, sizeof failure) &&
            loopbackCarries(failure, sizeof failure))
            return 0;
        printf("%s\n", failure);
        return 1;
    }
    const char* wanted = getenv("TEST_OWN_NETWORK");
    const int stayInNetwork = wanted != NULL && strcmp(wanted, "off") == 0;
    if (!stayInNetwork &&
        !(enterNamespace(failure, sizeof failure) && bringLoopbackUp(failure, sizeof failure))) {
        fprintf(stderr,
                "%s: %s; the build was configured where one could be made: configure it again, and the "
                "end-to-end tests take turns with the port's lock\n",
                NAME, failure);
        return 1;
    }
    execvp(argv[1], argv + 1);
    fprintf(stderr, "%s: cannot run %s: %s\n", NAME, argv[1], strerror(errno));
    return 127;
}
