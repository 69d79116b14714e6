#include "lang/Converter.h"

#include <cctype>
#include <string>

#include "lang/Evaluator.h"
#include "lang/ExpressionText.h"
#include "value/Helper.h"

namespace lang {

namespace evaluator {

std::size_t ParseConverter(std::string_view form, Converter& conv) {
    if (form.empty()) return 0;
    const char d = Lower(form[0]);
    if (d != 'n' && d != 's') return 0;
    conv.direction = d;
    std::size_t i = 1;
    if (i < form.size()) {
        const char c = form[i];
        int radix = 0;
        switch (c) {
            case 'h': case 'H': radix = 16; break;
            case 'i': case 'I': radix = 2; break;
            case 'o': case 'O': radix = 8; break;
            case 't': case 'T': radix = 10; break;
            case 'd': radix = 10; conv.isSigned = true; break;
            default: break;
        }
        if (radix) {
            conv.radix = radix;
            conv.hasRadix = true;
            ++i;
        }
    }
    if (i < form.size() && form[i] == '_') {
        conv.separators = true;
        ++i;
    }
    if (i < form.size() && std::isdigit(static_cast<unsigned char>(form[i]))) {
        conv.zeroPad = form[i] == '0';
        while (i < form.size() && std::isdigit(static_cast<unsigned char>(form[i]))) {
            conv.width = conv.width * 10 + (form[i] - '0');
            if (conv.width > static_cast<int>(kMaxText)) conv.width = static_cast<int>(kMaxText);
            ++i;
        }
    }
    return i < form.size() ? i : npos;
}

int ApplyConverter(const Converter& conv, const Value& v, Value& out, int dotColumn, const char** message) {
    if (conv.direction == 'n') {
        if (!v.isText) {
            if (message) *message = evalmsg::kNumToNum;
            return dotColumn + 2;
        }
        out.SetNumber(value::TextToNumber(v.text, static_cast<std::size_t>(conv.width), conv.radix));
        return 0;
    }
    const auto width = static_cast<std::size_t>(conv.width);
    if (v.isText) {
        std::string s(v.text);
        if (width != 0) s.resize(width, ' ');
        SetText(out, s);
        return 0;
    }
    std::string s = FormatNumber(v.number, conv.radix, conv.zeroPad ? conv.width : 0, conv.isSigned, conv.separators);
    if (!conv.zeroPad && s.size() < width) s.insert(0, width - s.size(), ' ');
    // Separators can make a wide field longer than a text holds: the padding
    // on the left gives way, never a digit on the right.
    if (s.size() > kMaxText) s.erase(0, s.size() - kMaxText);
    SetText(out, s);
    return 0;
}

}  // namespace evaluator

}  // namespace lang
