#ifndef TESTING_FAULT_REPORT_H
#define TESTING_FAULT_REPORT_H

// The check that a test makes of every program it has run, once the program has
// ended: that it was not ended by a signal (but the SIGKILL of a test that ended
// it, or one that the test sent), and that its standard error holds no report of a failed check: a
// sanitizer's, or a failed assertion of its own or of a library's.

#include <string>

#include "testing/program_run.h"

namespace dstar {

void expectNoFaultReport(const RunResult& result, const std::string& name = "");
// After wait. sentSignal: a signal the test sent, of which the program may die.
void expectNoFaultReport(const ProgramRun& run, const std::string& name = "", int sentSignal = 0);

} // namespace dstar

#endif
