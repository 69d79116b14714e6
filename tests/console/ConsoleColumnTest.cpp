// The console follows the cursor's column through what is written, so that
// the editor knows where the prompt ended.
#include <gtest/gtest.h>

#include <string>

#include "platform/Console.h"
#include "support/CaptureOutput.h"

namespace {

TEST(ConsoleColumn, FollowsTextControlsAndCursorMovement) {
    const int width = platform::ConsoleColumns();
    ASSERT_GE(width, 20);
    struct Step {
        std::string text;
        int column;
    };
    const Step steps[] = {
        {"\n", 0},
        {"=", 1},
        {"abc", 4},
        {"\b", 3},
        {"\x1b[2D", 1},
        {"\x1b[10C", 11},
        {"\r", 0},
        {"\t", 8},
        {"\x1b[?25l\x1b[7mX\x1b[27m", 9},  // attributes and modes take no room
        {"\xc3\xa9", 10},                  // one UTF-8 character
        {"\x1b[99D", 0},
        {"\x1b[999C", width - 1},
        {"Select bit location>\n", 0},
        {std::string(static_cast<std::size_t>(width), 'x'), width},  // the wrap waits for the next character
        {"y", 1},
    };
    vorntest::CaptureOutput capture;
    std::string written;
    for (const Step& step : steps) {
        platform::ConsoleWrite(step.text);
        written += step.text;
        EXPECT_EQ(platform::ConsoleCursorColumn(), step.column) << "after " << written.size() << " bytes";
    }
    EXPECT_EQ(capture.Take(), written);  // written unchanged
}

}  // namespace
