// Set-up shared by the fuzz targets: the HCL's console output goes nowhere
// and its assertion prompt always carries on, waits take no time, and (for
// the command-level targets) the program stands as after "vorn /nocard".
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/OutputState.h"
#include "hcl/AccessLog.h"
#include "hcl/Breakpoints.h"
#include "hcl/HclAssert.h"
#include "hcl/Timing.h"
#include "value/ArgVector.h"
#include "lang/Variables.h"
#include "shell/ShellState.h"
#include "shell/Startup.h"
#include "simdriver/SimDriver.h"

namespace fuzzsupport {

inline void SleepNot(uint32_t) {}

// The HCL prints nothing, answers its assertion prompt with "n" (carry on),
// and never ends the process; sleeps return at once.
inline void QuietHcl() {
    hcl::ConsoleIo io;
    io.readKey = [] { return static_cast<int>('n'); };
    io.write = [](std::string_view) {};
    io.exit = [](int) { std::abort(); };  // unreachable while the prompt carries on
    hcl::SetConsoleIo(io);
    hcl::ClockSource clock;
    clock.sleepMs = SleepNot;
    hcl::SetClockSource(clock);
}

// The program as after start with /nocard, every output channel silenced.
// Called once per process.
inline void StartNoCard() {
    static ArgVector argv;
    QuietHcl();
    setenv("VORN_ADAPTER", "sim", 1);  // RESET may open an adapter: never a real one
    simdriver::InstallSimDriver();
    shell::Shell() = shell::ShellState{};
    shell::Shell().argv = &argv;
    shell::Shell().controllerPresent = false;
    shell::StartupInstallCallbacks();
    shell::StartupPrepareChipModel(false);
}

// Back to the state of a fresh start before each input, so that every input
// runs alone and a finding reproduces from its file.
inline void ResetNoCard(const std::string& runDirectory) {
    ArgVector* argv = shell::Shell().argv;
    shell::Shell() = shell::ShellState{};
    shell::Shell().argv = argv;
    shell::Shell().controllerPresent = false;
    shell::Shell().runPath[0] = runDirectory;
    argv->Clear();
    console::OutputState& out = console::Output();
    out.consoleMask = 0;
    out.logMask = 0;
    out.haltLines = 0;
    out.pagingCounter = 0;
    lang::DeleteAllVariables();
    hcl::ResetBreakpoints();
    hcl::ResetAccessLog();
}

// True when `text` holds `word` in any case.
inline bool HasWordNoCase(std::string_view text, std::string_view word) {
    for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < word.size() && (text[i + k] | 0x20) == word[k]) ++k;
        if (k == word.size()) return true;
    }
    return false;
}

}  // namespace fuzzsupport
