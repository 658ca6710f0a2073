/*
 * Searches for the highest flood rate at which dsvtdump still receives every datagram sent. run
 * tries the given rates in turn until one loses something, then narrows the gap between the last
 * kept and the first lost. Each trial starts a fresh dsvtdump process, floods it, interrupts it
 * and parses the counts it printed. The results gather in trials, from which report builds its
 * Markdown text and writeReport the file, so run has to come first. A step that returns false
 * leaves its explanation in reason.
 */
#include "benchmarks/flood_benchmark.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "benchmarks/machine.h"
#include "testing/bound_port.h"
#include "testing/datagram_flood.h"
#include "testing/process_memory.h"
#include "testing/program_run.h"
#include "testing/scratch_folder.h"

namespace dstar {

namespace {

// The date is in UTC, so near midnight it can differ from the local one.
std::string today()
{
    const std::time_t now = std::time(nullptr);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", std::gmtime(&now));
    return text;
}

// Gives 0 when the file cannot be opened or does not start with a number.
long readNumber(const std::string& path)
{
    std::ifstream file(path);
    long value = 0;
    file >> value;
    return value;
}

// A UDP port on 127.0.0.1 that nothing holds at the moment, so that the
// benchmark does not take the gateway's.
uint16_t freePort()
{
    // Binding to port 0 lets the system choose, and getsockname tells which port it chose. The
    // socket is closed again so that dsvtdump can bind the port itself. The result is 0 if either
    // call fails.
    const int handle = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    uint16_t port = 0;
    if (::bind(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(handle);
    return port;
}

// Rounds to a whole number and puts the commas in from the right, so that the places still to come
// do not shift: 1234567 gets one at 4, then one at 1, and becomes 1,234,567.
std::string thousands(double value)
{
    std::ostringstream text;
    text.precision(0);
    text << std::fixed << value;
    std::string digits = text.str();
    for (int at = int(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(size_t(at), ",");
    return digits;
}

} // namespace

FloodBenchmark::FloodBenchmark(const Settings& given) : settings(given), receiveQueueLimit(0)
{
}

bool FloodBenchmark::trial(unsigned rate, Trial& result)
{
    const ScratchFolder folder;
    const uint16_t port = freePort();
    ProgramOptions options;
    options.arguments = {"-j", "-w", folder.path + "/capture.dvtool", "-p", std::to_string(port)};
    ProgramRun dump(settings.dsvtdump, options);
    // Datagrams sent before the socket is bound would reach nobody, yet would count as sent and
    // make the trial a loss.
    waitUntilUdpPortIsBound(port, 5000);

    DatagramFlood::Settings flooding;
    flooding.port = port;
    flooding.datagramsPerSecond = rate;
    // At 10000 a second for 5 seconds this is 50000 datagrams.
    flooding.count = size_t(rate) * settings.seconds;
    const auto start = std::chrono::steady_clock::now();
    DatagramFlood flood(flooding);
    flood.stop();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // what is queued, read
    // Memory is read while the process still runs; only then does SIGINT end it and bring out the
    // line with its counts.
    result.peakKiB = residentPeakKiB(dump.processId());
    ::kill(dump.processId(), SIGINT);
    if (dump.wait() != 0) {
        reason = "dsvtdump failed: " + dump.standardError();
        return false;
    }
    result.asked = rate;
    result.sent = flood.sent();
    result.sentPerSecond = double(result.sent) / seconds;
    const std::string& errors = dump.standardError();
    // The search starts at the first line break, so a match within the first line is passed over.
    // With no line break at all nothing is found and the trial fails.
    const size_t line = errors.find("dsvtdump: ", errors.find('\n'));
    if (line == std::string::npos ||
        std::sscanf(errors.c_str() + line, "dsvtdump: %lu datagrams received, %lu dropped by the kernel",
                    &result.received, &result.dropped) != 2) {
        reason = "dsvtdump did not say what it received: " + errors;
        return false;
    }
    // User and system time are added: 1 s and 250000 µs together come to 1250000000 ns.
    const rusage& usage = dump.resourceUsage();
    result.processorNs = (int64_t(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000000000 +
        (int64_t(usage.ru_utime.tv_usec) + usage.ru_stime.tv_usec) * 1000;
    std::fprintf(stderr, "flood_bench: %u a second asked, %.0f sent, %lu received, %lu dropped\n", rate,
                 result.sentPerSecond, result.received, result.dropped);
    return true;
}

bool FloodBenchmark::run()
{
    receiveQueueLimit = readNumber("/proc/sys/net/core/rmem_max");
    // Both are rates in datagrams a second. The given rates are expected to rise; lost stays 0
    // when all of them were kept up with, and there is then no gap to narrow.
    unsigned kept = 0;
    unsigned lost = 0;
    for (const unsigned rate : settings.rates) {
        Trial result;
        if (!trial(rate, result))
            return false;
        trials.push_back(result);
        // Loss before the socket counts as well: keptUp wants no kernel drops and at least as many
        // received as sent.
        if (!result.keptUp()) {
            lost = rate;
            break;
        }
        kept = rate;
    }
    // Stops early once the gap is at most a twentieth of kept. From kept 100000 and lost 200000 it
    // tries 150000; if that is kept, 175000 comes next, and if that is lost, 162500. When even the
    // first rate was lost, kept is 0 and the search halves downwards.
    for (unsigned i = 0; i < settings.refinements && lost != 0 && lost - kept > kept / 20; ++i) {
        const unsigned rate = kept + (lost - kept) / 2;
        Trial result;
        if (!trial(rate, result))
            return false;
        trials.push_back(result);
        (result.keptUp() ? kept : lost) = rate;
    }
    // The narrowing adds rates that lie between earlier ones, so the trials are sorted for the
    // table to rise.
    std::sort(trials.begin(), trials.end(), [](const Trial& a, const Trial& b) { return a.asked < b.asked; });
    return true;
}

std::string FloodBenchmark::report() const
{
    // The best is judged by the rate really sent, since the flood's threads may not manage the
    // rate asked. It stays null when no trial kept up.
    const Trial* best = nullptr;
    for (const Trial& trial : trials) {
        if (trial.keptUp() && (best == nullptr || trial.sentPerSecond > best->sentPerSecond))
            best = &trial;
    }
    std::ostringstream text;
    text << "Measured on " << today() << ": " << describeMachine() << "; net.core.rmem_max "
         << receiveQueueLimit << " bytes.\n\n";
    text << "| flood asked (datagrams/s) | sent (datagrams/s) | received | dropped by the kernel | "
            "lost before the socket | dsvtdump processor time per datagram | peak resident memory |\n"
         << "|---:|---:|---:|---:|---:|---:|---:|\n";
    for (const Trial& trial : trials) {
        // What neither dsvtdump nor the kernel's drop count accounts for: 1000 sent, 900 received
        // and 60 dropped leave 40. The subtraction is signed, as more may be received than sent;
        // the table then shows 0.
        const long lostBefore = long(trial.sent) - long(trial.received) - long(trial.dropped);
        char perDatagram[32];
        // Nanoseconds become microseconds for each datagram: 2000000 ns over 1000 received is 2.00
        // µs. With none received it prints 0 rather than divide by zero.
        std::snprintf(perDatagram, sizeof perDatagram, "%.2f µs",
                      trial.received ? double(trial.processorNs) / 1000.0 / double(trial.received) : 0.0);
        char memory[32];
        std::snprintf(memory, sizeof memory, "%.1f MiB", double(trial.peakKiB) / 1024.0);
        text << "| " << thousands(trial.asked) << " | " << thousands(trial.sentPerSecond) << " | "
             << thousands(double(trial.received)) << " | " << thousands(double(trial.dropped)) << " | "
             << thousands(double(std::max(0L, lostBefore))) << " | " << perDatagram << " | " << memory
             << " |\n";
    }
    text << "\n- Kept up with: "
         << (best ? thousands(best->sentPerSecond) +
                     " datagrams a second, the fastest flood of which the kernel "
                     "dropped none"
                  : std::string("none of the rates tried"))
         << ".\n- Each flood: " << settings.seconds
         << " s of junk, cut packets, voice packets of streams that never began and headers with ever new "
            "stream identifiers, in turn, from 40 ports and 4 threads on the same machine; dsvtdump with -j "
            "and -w, its output to a file.\n";
    return text.str();
}

bool FloodBenchmark::writeReport()
{
    std::ofstream file(settings.outputFolder + "/flood.md");
    file << report();
    // A failed open leaves the stream in a failed state, so this one test covers the open as well
    // as the writing.
    if (file)
        return true;
    reason = "cannot write " + settings.outputFolder + "/flood.md";
    return false;
}

} // namespace dstar
