// The converters written after an operand: ".n" turns a text into a number,
// ".s" a number (or a text) into a formatted text, each with an optional
// radix letter (h, i, o, t, or d for signed decimal), "_" for separators and
// a width (a leading 0 pads with zeros).
#pragma once
#include <cstddef>
#include <string_view>

#include "value/Value.h"

namespace lang {

namespace evaluator {

struct Converter {
    char direction = 0;  // 'n' or 's'
    int radix = 16;
    bool hasRadix = false;
    bool isSigned = false;
    bool separators = false;
    bool zeroPad = false;
    int width = 0;
};

// Reads the converter `form` (the text after the "."); returns npos when all
// of it was read, else the index of the first character that does not belong.
std::size_t ParseConverter(std::string_view form, Converter& conv);

// Applies the converter to `v`; 0, or the error column (counted from the
// ".", which stands at `dotColumn`) with the message.
int ApplyConverter(const Converter& conv, const Value& v, Value& out, int dotColumn, const char** message);

}  // namespace evaluator

}  // namespace lang
