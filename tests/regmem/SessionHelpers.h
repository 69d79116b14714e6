// Runs command lines through the real program on the simulated board and
// cuts its transcript into the output of each command.
#pragma once
#include <string>

#include "support/PtySession.h"
#include "support/SessionText.h"

namespace regmemtest {

using vorntest::OutputOf;

inline vorntest::RunResult RunOnSim(const std::string& input) {
    return vorntest::RunPiped(vorntest::OnSim(), input + "q\n");
}

}  // namespace regmemtest
