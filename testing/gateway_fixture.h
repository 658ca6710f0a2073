#ifndef TESTING_GATEWAY_FIXTURE_H
#define TESTING_GATEWAY_FIXTURE_H

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "testing/gateway_receiver.h"
#include "testing/program_run.h"
#include "testing/test_locales.h"

namespace dstar {

// How long the receiver waits for a datagram that is due: far beyond any frame
// period, and beyond a program's start under Wine or qemu on a loaded machine.
// A test waits this long only when it fails.
constexpr int WAIT_MS = 10000;

// A command line, the locale it runs in, and the refusal it must get.
struct Refusal {
    const char* name;
    std::vector<std::string> arguments;
    Environment environment;
    std::string standardError;
};

// A test that watches what a program sends: binds the gateway's port first, and
// fails with a clear message when something else holds it.
class GatewayFixture : public ::testing::Test {
protected:
    void SetUp() override;
    // Checks that a program that has ended refused to run: exit status 1, exactly
    // standardError, and nothing sent.
    void expectRefused(const RunResult& result, const std::string& standardError, const std::string& name);
    // Runs program on each row's command line, then checks it as above and with
    // expectNoFaultReport. A command line that Wine cannot hand a Windows program
    // as given is left out, and the test then says so as it is skipped in part.
    void expectEachRefused(const std::string& program, const std::vector<Refusal>& rows);
    // The stream of a sender that has ended, with frames frames: two headers, the
    // frames, the end frame; then whatever else it sent. A datagram on loopback
    // has arrived by the time its sender has ended.
    std::vector<Datagram> receiveStream(size_t frames);

    std::unique_ptr<GatewayReceiver> receiver;
};

} // namespace dstar

#endif
