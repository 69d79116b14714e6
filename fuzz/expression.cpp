// The expression evaluator on any text, with the tokens of "vorn /nocard"
// installed (registers and features then read the chip model's cached values).
#include <cstddef>
#include <cstdint>
#include <string>

#include "lang/Evaluator.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::StartNoCard();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzsupport::ResetNoCard("./");
    const std::string text(reinterpret_cast<const char*>(data), size);
    Value value;
    const char* message = nullptr;
    const int column = Evaluate(text, value, nullptr, &message);
    if (column != 0 && (!message || column < 1)) __builtin_trap();  // an error always has its place and text
    return 0;
}
