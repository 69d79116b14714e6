// Writing a read-only text feature is refused as a bad value, with no internal check behind it.
#include <gtest/gtest.h>

#include <string>

#include "support/PtySession.h"

namespace {

TEST(SetReadOnlyText, IsRefusedAsABadValue) {
    vorntest::SessionOptions options;
    options.args = {"/nocard"};
    auto run = vorntest::RunPiped(options, "set chipid \"x\"\nset chipname 5\ncalc chipid\nset cfgdesc \"b7\"\n");
    EXPECT_EQ(run.output.find("check failed"), std::string::npos) << run.output;
    std::size_t first = run.output.find("ERROR: Failed to set feature. (Invalid value?)\n");
    ASSERT_NE(first, std::string::npos) << run.output;
    EXPECT_NE(run.output.find("ERROR: Failed to set feature. (Invalid value?)\n", first + 1), std::string::npos);
    EXPECT_NE(run.output.find("\"52640\"\n"), std::string::npos) << "the chip id is unchanged";
    EXPECT_NE(run.output.find("cfgdesc (CODE) <- \"b7\"\n"), std::string::npos) << "a writable text still takes it";
}

}  // namespace
