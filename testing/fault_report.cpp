/*
 * Both overloads unpack how a program ended and what it wrote to standard error, and pass these to
 * one shared check. Its failures are non-fatal, so the calling test runs on, and one run can yield
 * both a signal failure and a failed-check report.
 */
#include "testing/fault_report.h"

#include <csignal>
#include <gtest/gtest.h>

namespace dstar {

namespace {

void expectNoFault(int endSignal, const std::string& standardError, const std::string& name,
                   int sentSignal = 0)
{
    // With sentSignal left at 0, the last comparison repeats the first, so only SIGKILL is
    // excused.
    if (endSignal != 0 && endSignal != SIGKILL && endSignal != sentSignal)
        ADD_FAILURE() << name << (name.empty() ? "" : ": ") << "the program was ended by signal " << endSignal
                      << ":\n"
                      << standardError;
    for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                             ": runtime error: ", "Sanitizer CHECK failed", "Assertion '", ": assert \""}) {
        if (standardError.find(mark) != std::string::npos) {
            ADD_FAILURE() << name << (name.empty() ? "" : ": ")
                          << "the program failed a check of its own or of a library:\n"
                          << standardError;
            // One report is enough even where several marks match, as it already holds the whole
            // standard error.
            return;
        }
    }
}

} // namespace

void expectNoFaultReport(const RunResult& result, const std::string& name)
{
    expectNoFault(result.endSignal, result.standardError, name);
}

void expectNoFaultReport(const ProgramRun& run, const std::string& name, int sentSignal)
{
    expectNoFault(run.endSignal(), run.standardError(), name, sentSignal);
}

} // namespace dstar
