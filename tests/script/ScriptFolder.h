// A fresh folder for a test's scripts, which is also the start-up directory
// (RUNPATH entry 0), and the real program run there on the simulated board
// with its input from a pipe.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/PtySession.h"

namespace scripttest {

class ScriptFolder : public ::testing::Test {
protected:
    vorntest::TempDir dir;

    void Write(const std::string& name, const std::string& text) { dir.Write(name, text); }

    vorntest::RunResult Run(const std::string& input, std::vector<std::string> args = {"/nocard"}) {
        vorntest::SessionOptions options;
        options.args = std::move(args);
        options.workDir = dir.path();
        options.env["VORN_ADAPTER"] = "sim";
        return vorntest::RunPiped(options, input);
    }
};

}  // namespace scripttest
