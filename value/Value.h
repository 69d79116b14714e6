// Value: the one record that carries numbers and texts everywhere
// (expression results, tokens, variables, command results).
#pragma once
#include <cstdint>
#include <cstring>
#include <string_view>

inline constexpr std::size_t kValueTextSize = 256;  // 255 characters and a terminator

// Asks for a Value whose text is only terminated, not cleared: for the
// temporaries of the evaluator and the dispatcher, made millions of times.
struct ValueScratch {};
inline constexpr ValueScratch kScratch{};

struct Value {
    bool isText = false;
    uint32_t number = 0;
    char text[kValueTextSize];

    Value() : text{} {}
    explicit Value(ValueScratch) { text[0] = '\0'; }

    // A number is true when not 0, a text when not empty.
    bool IsTrue() const { return isText ? text[0] != '\0' : number != 0; }

    void SetNumber(uint32_t n) {
        isText = false;
        number = n;
        text[0] = '\0';
    }
    // Texts longer than 255 characters are cut.
    void SetText(std::string_view t) {
        isText = true;
        number = 0;
        std::size_t n = t.size() < kValueTextSize - 1 ? t.size() : kValueTextSize - 1;
        std::memmove(text, t.data(), n);
        text[n] = '\0';
    }
    // The defined content a command result has before a command runs: the number 0.
    void Clear() { SetNumber(0); }
};
