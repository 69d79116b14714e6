#include "lang/Evaluator.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "lang/Helper.h"
#include "lang/ScriptLevel.h"
#include "lang/Variables.h"

using namespace evalmsg;

namespace {

TokenReader g_reader = nullptr;
TokenWriter g_writer = nullptr;

constexpr std::size_t kMaxText = kValueTextSize - 1;
constexpr std::size_t npos = std::string_view::npos;

struct Ctx {
    const char* scope;
    const char** message;
    ExpressionTree* tree;  // where the nodes met during this evaluation live
};

int Fail(const Ctx& ctx, const char* message, int column) {
    if (ctx.message) *ctx.message = message;
    return column;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// Operators are ASCII words: fold case without the locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A double quote preceded by one backslash is escaped; two backslashes count as none.
bool EscapedAt(std::string_view t, std::size_t i) {
    return i > 0 && t[i - 1] == '\\' && !(i > 1 && t[i - 2] == '\\');
}

// The "]" that closes the "[" at open, skipping quoted text and nested
// brackets, so an index may itself hold an element; npos when none does.
std::size_t MatchingBracket(std::string_view t, std::size_t open) {
    int depth = 0;
    bool inQuotes = false;
    for (std::size_t i = open; i < t.size(); ++i) {
        const char c = t[i];
        if (inQuotes) {
            if (c == '"' && !EscapedAt(t, i)) inQuotes = false;
        } else if (c == '"') {
            inQuotes = true;
        } else if (c == '[') {
            ++depth;
        } else if (c == ']' && --depth == 0) {
            return i;
        }
    }
    return std::string_view::npos;
}

std::string_view TrimView(std::string_view t, std::size_t* lead) {
    std::size_t b = 0;
    while (b < t.size() && IsBlank(t[b])) ++b;
    std::size_t e = t.size();
    while (e > b && IsBlank(t[e - 1])) --e;
    if (lead) *lead = b;
    return t.substr(b, e - b);
}

void SetText(Value& v, std::string_view text) { v.SetText(text.substr(0, kMaxText)); }

// ---------------------------------------------------------------------------
// The operator table.

// One piece of a pattern's literal: a character to match (without regard to
// case), or a set of characters the next text character must not be.
struct LiteralItem {
    char c = 0;
    const char* set = nullptr;  // not null: a "{...}" condition
    std::size_t setLength = 0;
};

struct Part {
    bool operand = false;
    LiteralItem items[12];
    std::size_t count = 0;
};

struct Node;

struct Operands {
    std::size_t start[3] = {};
    std::size_t end[3] = {};
    Node* node[3] = {};  // each operand's expression
    int count = 0;
};

using Routine = int (*)(const Ctx&, const Operands&, Value&);

struct Row {
    const char* pattern;
    Routine routine;
};

// A pattern split into operands and literals.
struct CompiledRow {
    Part parts[6];
    std::size_t partCount = 0;
};

int Run(Node& node, Value& out, const Ctx& ctx);

// Evaluates operand k; an error keeps its column, moved to the operand's place.
int EvalOperand(const Ctx& ctx, const Operands& ops, int k, Value& v) {
    const int r = Run(*ops.node[k], v, ctx);
    return r ? r + static_cast<int>(ops.start[k]) : 0;
}

// Both operands of a binary operator, left first.
int EvalBoth(const Ctx& ctx, const Operands& ops, Value& a, Value& b) {
    if (ops.count < 2) return Fail(ctx, kMissingAfterOperator, 1);
    if (int r = EvalOperand(ctx, ops, 0, a)) return r;
    return EvalOperand(ctx, ops, 1, b);
}

void SetBool(Value& out, bool b) { out.SetNumber(b ? 1 : 0); }

// Texts: the first n characters dropped / kept.
std::string_view DropFirst(std::string_view s, uint32_t n) { return n >= s.size() ? std::string_view() : s.substr(n); }
std::string_view DropLast(std::string_view s, uint32_t n) {
    return n >= s.size() ? std::string_view() : s.substr(0, s.size() - n);
}
std::string_view KeepFirst(std::string_view s, uint32_t n) { return n >= s.size() ? s : s.substr(0, n); }

// Text "%": after the first occurrence of a text, or without the first n characters.
void TextAfter(const Value& a, const Value& b, Value& out) {
    std::string_view s(a.text);
    if (b.isText) {
        const std::size_t at = s.find(b.text);
        if (at != npos) s = s.substr(at + std::strlen(b.text));
        SetText(out, std::string(s));
    } else {
        SetText(out, std::string(DropFirst(s, b.number)));
    }
}

int OpConditional(const Ctx& ctx, const Operands& ops, Value& out) {
    if (ops.count < 3) return Fail(ctx, kMissingAfterOperator, 1);
    Value c(kScratch);
    if (int r = EvalOperand(ctx, ops, 0, c)) return r;
    return EvalOperand(ctx, ops, c.IsTrue() ? 1 : 2, out);
}

int OpAnd(const Ctx& ctx, const Operands& ops, Value& out) {
    if (ops.count < 2) return Fail(ctx, kMissingAfterOperator, 1);
    Value a(kScratch);
    if (int r = EvalOperand(ctx, ops, 0, a)) return r;
    if (!a.IsTrue()) {
        SetBool(out, false);
        return 0;
    }
    Value b(kScratch);
    if (int r = EvalOperand(ctx, ops, 1, b)) return r;
    SetBool(out, b.IsTrue());
    return 0;
}

int OpOr(const Ctx& ctx, const Operands& ops, Value& out) {
    if (ops.count < 2) return Fail(ctx, kMissingAfterOperator, 1);
    Value a(kScratch);
    if (int r = EvalOperand(ctx, ops, 0, a)) return r;
    if (a.IsTrue()) {
        SetBool(out, true);
        return 0;
    }
    Value b(kScratch);
    if (int r = EvalOperand(ctx, ops, 1, b)) return r;
    SetBool(out, b.IsTrue());
    return 0;
}

int OpXor(const Ctx& ctx, const Operands& ops, Value& out) {
    Value a(kScratch), b(kScratch);
    if (int r = EvalBoth(ctx, ops, a, b)) return r;
    SetBool(out, a.IsTrue() != b.IsTrue());
    return 0;
}

int OpNot(const Ctx& ctx, const Operands& ops, Value& out) {
    if (ops.count < 1) return Fail(ctx, kMissingAfterOperator, 1);
    Value a(kScratch);
    if (int r = EvalOperand(ctx, ops, 0, a)) return r;
    SetBool(out, !a.IsTrue());
    return 0;
}

int OpComplement(const Ctx& ctx, const Operands& ops, Value& out) {
    if (ops.count < 1) return Fail(ctx, kMissingAfterOperator, 1);
    Value a(kScratch);
    if (int r = EvalOperand(ctx, ops, 0, a)) return r;
    if (a.isText) return Fail(ctx, kUnexpectedString, 1);
    out.SetNumber(~a.number);
    return 0;
}

// Operators on two numbers only: a text on the left is column 1, on the right column 2.
template <uint32_t (*F)(uint32_t, uint32_t)>
int OpNumbers(const Ctx& ctx, const Operands& ops, Value& out) {
    Value a(kScratch), b(kScratch);
    if (int r = EvalBoth(ctx, ops, a, b)) return r;
    if (a.isText) return Fail(ctx, kUnexpectedString, 1);
    if (b.isText) return Fail(ctx, kUnexpectedString, 2);
    out.SetNumber(F(a.number, b.number));
    return 0;
}

uint32_t BitXor(uint32_t a, uint32_t b) { return a ^ b; }
uint32_t BitOr(uint32_t a, uint32_t b) { return a | b; }
uint32_t BitAnd(uint32_t a, uint32_t b) { return a & b; }
uint32_t Greater(uint32_t a, uint32_t b) { return a > b; }
uint32_t Less(uint32_t a, uint32_t b) { return a < b; }
uint32_t GreaterEqual(uint32_t a, uint32_t b) { return a >= b; }
uint32_t LessEqual(uint32_t a, uint32_t b) { return a <= b; }

uint32_t Power(uint32_t a, uint32_t b) {
    const double p = std::pow(static_cast<double>(a), static_cast<double>(b));
    if (!std::isfinite(p)) return 0;
    // fmod is exact, so this keeps the low 32 bits of the truncated integer.
    return static_cast<uint32_t>(std::fmod(std::trunc(p), 4294967296.0));
}

template <bool Equal>
int OpCompare(const Ctx& ctx, const Operands& ops, Value& out) {
    Value a(kScratch), b(kScratch);
    if (int r = EvalBoth(ctx, ops, a, b)) return r;
    if (a.isText != b.isText) return Fail(ctx, kMixedKinds, 3);
    const bool same = a.isText ? EqualNoCase(a.text, b.text) : a.number == b.number;
    SetBool(out, same == Equal);
    return 0;
}

// Shifts (Rotate false) and rotations; Left gives the direction.
template <bool Left, bool Rotate>
int OpShift(const Ctx& ctx, const Operands& ops, Value& out) {
    Value a(kScratch), b(kScratch);
    if (int r = EvalBoth(ctx, ops, a, b)) return r;
    if (b.isText) return Fail(ctx, kUnexpectedString, 2);
    const uint32_t n = b.number;
    if (a.isText) {
        std::string_view s(a.text);
        if (!Rotate) {
            SetText(out, std::string(Left ? DropFirst(s, n) : DropLast(s, n)));
        } else if (s.empty()) {
            SetText(out, "");
        } else {
            const std::size_t k = n % s.size();
            const std::size_t cut = Left ? k : s.size() - k;
            std::string r(s.substr(cut));
            r += s.substr(0, cut);
            SetText(out, r);
        }
        return 0;
    }
    const uint32_t x = a.number;
    if (!Rotate) {
        out.SetNumber(n >= 32 ? 0 : (Left ? x << n : x >> n));
    } else {
        const uint32_t k = n % 32;
        out.SetNumber(k == 0 ? x : (Left ? (x << k) | (x >> (32 - k)) : (x >> k) | (x << (32 - k))));
    }
    return 0;
}

int OpAdd(const Ctx& ctx, const Operands& ops, Value& out) {
    Value a(kScratch), b(kScratch);
    if (int r = EvalBoth(ctx, ops, a, b)) return r;
    if (a.isText != b.isText) return Fail(ctx, kMixedKinds, 2);
    if (!a.isText) {
        out.SetNumber(a.number + b.number);
        return 0;
    }
    std::string s(a.text);
    s += b.text;
    SetText(out, s);
    return 0;
}

int OpSubtract(const Ctx& ctx, const Operands& ops, Value& out) {
    Value a(kScratch), b(kScratch);
    if (int r = EvalBoth(ctx, ops, a, b)) return r;
    if (!a.isText) {
        if (b.isText) return Fail(ctx, kUnexpectedString, 2);
        out.SetNumber(a.number - b.number);
        return 0;
    }
    std::string s(a.text);
    if (!b.isText) {
        SetText(out, std::string(DropLast(s, b.number)));
        return 0;
    }
    const std::size_t at = s.find(b.text);
    if (at != npos) s.erase(at, std::strlen(b.text));
    SetText(out, s);
    return 0;
}

int OpModulus(const Ctx& ctx, const Operands& ops, Value& out) {
    Value a(kScratch), b(kScratch);
    if (int r = EvalBoth(ctx, ops, a, b)) return r;
    if (a.isText) {
        TextAfter(a, b, out);
        return 0;
    }
    if (b.isText) return Fail(ctx, kUnexpectedString, 2);
    if (b.number == 0) return Fail(ctx, kModulusZero, 2);
    out.SetNumber(a.number % b.number);
    return 0;
}

int OpDivide(const Ctx& ctx, const Operands& ops, Value& out) {
    Value a(kScratch), b(kScratch);
    if (int r = EvalBoth(ctx, ops, a, b)) return r;
    if (a.isText) {
        std::string_view s(a.text);
        if (b.isText) {
            const std::size_t at = s.find(b.text);
            if (at != npos) s = s.substr(0, at);
        } else {
            s = KeepFirst(s, b.number);
        }
        SetText(out, std::string(s));
        return 0;
    }
    if (b.isText) return Fail(ctx, kUnexpectedString, 2);
    if (b.number == 0) return Fail(ctx, kDivideByZero, 2);
    out.SetNumber(a.number / b.number);
    return 0;
}

int OpMultiply(const Ctx& ctx, const Operands& ops, Value& out) {
    Value a(kScratch), b(kScratch);
    if (int r = EvalBoth(ctx, ops, a, b)) return r;
    if (b.isText) return Fail(ctx, kExpectedNumber, 2);
    if (!a.isText) {
        out.SetNumber(a.number * b.number);
        return 0;
    }
    const std::string_view s(a.text);
    std::string r;
    for (uint32_t i = 0; i < b.number && !s.empty() && r.size() < kMaxText; ++i) r += s;
    SetText(out, r);
    return 0;
}

enum class Round { Nearest, Up, Down };

template <Round Mode>
int OpRound(const Ctx& ctx, const Operands& ops, Value& out) {
    Value a(kScratch), b(kScratch);
    if (int r = EvalBoth(ctx, ops, a, b)) return r;
    if (a.isText) {
        TextAfter(a, b, out);
        return 0;
    }
    if (b.isText) return Fail(ctx, kUnexpectedString, 2);
    const uint32_t d = b.number;
    if (d == 0) return Fail(ctx, kRoundingZero, 2);
    uint32_t q = a.number / d;
    const uint32_t rem = a.number % d;
    if (Mode == Round::Nearest && rem > (d >> 1)) ++q;
    if (Mode == Round::Up && rem != 0) ++q;
    out.SetNumber(q * d);
    return 0;
}

int OpPower(const Ctx& ctx, const Operands& ops, Value& out) {
    return OpNumbers<Power>(ctx, ops, out);
}

uint32_t RgbToYcbcr(uint32_t v) {
    const int r = static_cast<int>((v >> 16) & 0xFF);
    const int g = static_cast<int>((v >> 8) & 0xFF);
    const int b = static_cast<int>(v & 0xFF);
    const int y = (257 * r + 504 * g + 98 * b) / 1000 + 16;
    const int cb = (439 * b - 148 * r - 291 * g) / 1000 + 128;
    const int cr = (439 * r - 368 * g - 71 * b) / 1000 + 128;
    return (static_cast<uint32_t>(y) << 16) | (static_cast<uint32_t>(cb) << 8) | static_cast<uint32_t>(cr);
}

int Clamp255(int x) { return x < 0 ? 0 : (x > 255 ? 255 : x); }

uint32_t YcbcrToRgb(uint32_t v) {
    const int y = 11644 * (static_cast<int>((v >> 16) & 0xFF) - 16);
    const int cb = static_cast<int>((v >> 8) & 0xFF) - 128;
    const int cr = static_cast<int>(v & 0xFF) - 128;
    const int r = Clamp255((y + 15960 * cr) / 10000);
    const int g = Clamp255((y - 3916 * cb - 8128 * cr) / 10000);
    const int b = Clamp255((y + 20172 * cb) / 10000);
    return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

template <uint32_t (*F)(uint32_t)>
int OpColour(const Ctx& ctx, const Operands& ops, Value& out) {
    if (ops.count < 1) return Fail(ctx, kMissingAfterOperator, 1);
    Value a(kScratch);
    if (int r = EvalOperand(ctx, ops, 0, a)) return r;
    if (a.isText) return Fail(ctx, kUnexpectedString, 1);
    out.SetNumber(F(a.number));
    return 0;
}

const Row g_rows[] = {
    {"e?e:e", OpConditional},
    {"e rndto e", OpRound<Round::Nearest>},
    {"e rndup e", OpRound<Round::Up>},
    {"e rnddn e", OpRound<Round::Down>},
    {"e xor e", OpXor},
    {"e or e", OpOr},
    {"e and e", OpAnd},
    {"not e", OpNot},
    {"e||e", OpOr},
    {"e&&e", OpAnd},
    {"e^e", OpNumbers<BitXor>},
    {"e|e", OpNumbers<BitOr>},
    {"e&e", OpNumbers<BitAnd>},
    {"e!=e", OpCompare<false>},
    {"e==e", OpCompare<true>},
    {"e>{=>}e", OpNumbers<Greater>},
    {"e<{=<}e", OpNumbers<Less>},
    {"e>=e", OpNumbers<GreaterEqual>},
    {"e<=e", OpNumbers<LessEqual>},
    {"e>>{>}e", OpShift<false, false>},
    {"e<<{<}e", OpShift<true, false>},
    {"e>>>e", OpShift<false, true>},
    {"e<<<e", OpShift<true, true>},
    {"e+e", OpAdd},
    {"e-e", OpSubtract},
    {"e%{%}e", OpModulus},
    {"e/e", OpDivide},
    {"e*{*}e", OpMultiply},
    {"~e", OpComplement},
    {"!e", OpNot},
    {"r2y e", OpColour<RgbToYcbcr>},
    {"y2r e", OpColour<YcbcrToRgb>},
    {"e**e", OpPower},
};
constexpr std::size_t kRowCount = sizeof g_rows / sizeof g_rows[0];
static_assert(kRowCount == 33, "the operator table has 33 rows");

CompiledRow g_compiled[kRowCount];

// Every row needs each character of its literals somewhere in the text. For
// each such character, the rows that need it; a text lacking the character
// rules those rows out before any scan.
struct NeededCharacter {
    char c;
    uint64_t rows;
};
NeededCharacter g_neededCharacters[128];
std::size_t g_neededCharacterCount = 0;

void NeedCharacter(std::size_t row, char c) {
    for (std::size_t i = 0; i < g_neededCharacterCount; ++i) {
        if (g_neededCharacters[i].c == c) {
            g_neededCharacters[i].rows |= uint64_t{1} << row;
            return;
        }
    }
    g_neededCharacters[g_neededCharacterCount++] = {c, uint64_t{1} << row};
}

// Splits each pattern into operands and literals once.
bool CompileRows() {
    for (std::size_t r = 0; r < kRowCount; ++r) {
        CompiledRow& row = g_compiled[r];
        const char* p = g_rows[r].pattern;
        while (*p) {
            Part& part = row.parts[row.partCount++];
            if (*p == 'e') {
                part.operand = true;
                ++p;
                continue;
            }
            while (*p && *p != 'e') {
                LiteralItem& item = part.items[part.count++];
                if (*p == '{') {
                    item.set = ++p;
                    while (*p && *p != '}') ++p;
                    item.setLength = static_cast<std::size_t>(p - item.set);
                    if (*p) ++p;
                } else {
                    item.c = Lower(*p++);
                    NeedCharacter(r, item.c);
                }
            }
        }
    }
    return true;
}
const bool g_rowsCompiled = CompileRows();

enum class Scan { Found, NotFound, Abandon };

// Finds the first place at or after `from` where the literal matches, outside
// quotes, parentheses and brackets.
Scan FindLiteral(std::string_view t, std::size_t from, const Part& lit, std::size_t* at, std::size_t* length) {
    bool inQuotes = false;
    int depth = 0;
    const char first = lit.items[0].c;
    for (std::size_t i = from; i < t.size(); ++i) {
        const char c = t[i];
        if (inQuotes) {
            if (c == '"' && !EscapedAt(t, i)) inQuotes = false;
            continue;
        }
        if (c == '"') {
            inQuotes = true;
            continue;
        }
        if (c == '(' || c == '[') {
            ++depth;
            continue;
        }
        if (c == ')' || c == ']') {
            --depth;
            continue;
        }
        if (depth != 0 || Lower(c) != first) continue;
        std::size_t k = 0;
        bool matched = true;
        for (std::size_t j = 0; j < lit.count; ++j) {
            const LiteralItem& item = lit.items[j];
            if (item.set) {
                const char next = i + k < t.size() ? t[i + k] : '\0';
                if (next && std::memchr(item.set, next, item.setLength)) return Scan::Abandon;
                continue;
            }
            if (i + k >= t.size() || Lower(t[i + k]) != item.c) {
                matched = false;
                break;
            }
            ++k;
        }
        if (matched) {
            *at = i;
            *length = k;
            return Scan::Found;
        }
    }
    return Scan::NotFound;
}

// The rows that may match `t`, as a bit mask of row numbers: a row whose
// literals hold a character the text lacks cannot match anywhere.
uint64_t CandidateRows(std::string_view t) {
    uint64_t present[2] = {};  // the (case-folded) ASCII characters of the text
    for (const char c : t) {
        const auto u = static_cast<unsigned char>(Lower(c));
        if (u < 128) present[u >> 6] |= uint64_t{1} << (u & 63);
    }
    uint64_t rows = (uint64_t{1} << kRowCount) - 1;
    for (std::size_t i = 0; i < g_neededCharacterCount; ++i) {
        const auto u = static_cast<unsigned char>(g_neededCharacters[i].c);
        const uint64_t missing = ((present[u >> 6] >> (u & 63)) & 1) ^ 1;
        rows &= ~(g_neededCharacters[i].rows & (0 - missing));
    }
    return rows;
}

// Matches one row's pattern against `t`. False when it does not match;
// otherwise `ops` holds the places of its operands.
bool MatchRow(std::size_t r, std::string_view t, Operands& ops) {
    const CompiledRow& row = g_compiled[r];
    std::size_t pos = 0;
    for (std::size_t pi = 0; pi < row.partCount; ++pi) {
        const Part& part = row.parts[pi];
        std::size_t at = 0, length = 0;
        if (!part.operand) {  // a leading literal: text before it is ignored
            if (FindLiteral(t, pos, part, &at, &length) != Scan::Found) return false;
            pos = at + length;
            continue;
        }
        ops.start[ops.count] = pos;
        if (pi + 1 < row.partCount) {
            if (FindLiteral(t, pos, row.parts[pi + 1], &at, &length) != Scan::Found) return false;
            ops.end[ops.count] = at;
            pos = at + length;
            ++pi;
        } else {
            ops.end[ops.count] = t.size();
            pos = t.size();
        }
        ++ops.count;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Single operands.

struct Converter {
    char direction = 0;  // 'n' or 's'
    int radix = 16;
    bool hasRadix = false;
    bool isSigned = false;
    bool separators = false;
    bool zeroPad = false;
    int width = 0;
};

// Reads the converter after the "."; returns npos, or the index of the first
// character that does not belong.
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

int ApplyConverter(const Converter& conv, const Value& v, Value& out, int dotColumn, const Ctx& ctx) {
    if (conv.direction == 'n') {
        if (!v.isText) return Fail(ctx, kNumToNum, dotColumn + 2);
        out.SetNumber(TextToNumber(v.text, static_cast<std::size_t>(conv.width), conv.radix));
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

// ---------------------------------------------------------------------------
// Prepared expressions.
//
// Everything that decides an expression's shape -- where an operator splits
// it, whether an operand is a literal, a variable or a token, its converter,
// and every error that the text alone decides -- depends on the text and on
// nothing else. So each piece of text is examined once, the first time it is
// evaluated, and kept as a node; later evaluations only run the nodes. What
// can change from one evaluation to the next is looked at every time:
// variables (reached through a VariableRef, which notices when a variable is
// created, deleted or the scope changes), tokens, array indexes and the
// expressions in the braces of text literals. Pieces that are not evaluated
// (the branch not taken, the right side of a false "and") are not examined
// either, so the results, messages and columns are those of walking the text.

enum class NodeKind : uint8_t { New, Error, Operator, Number, Text, Braces, Variable, Array, Token };

struct Node {
    std::string_view text;  // as handed to the evaluator, blanks and parentheses included
    NodeKind kind = NodeKind::New;
    int offset = 0;         // columns before the expression proper (blanks, a removed "(")
    // Error: the message and its column within `text`.
    const char* message = nullptr;
    int column = 0;
    // Operator: the row and its operands.
    std::size_t row = 0;
    Operands ops;
    // An operand, with its converter when it has one.
    bool hasConverter = false;
    Converter conv;
    int dotColumn = 0;
    std::string_view operand;     // the operand before the converter
    uint32_t number = 0;          // Number
    std::string_view content;     // Text and Braces: between the quotes, at most 255 characters
    std::vector<Node*> braces;    // Braces: the expression of a "{...}" by the position of its "{"
    VariableRef ref;              // Variable
    std::size_t open = 0;         // Array: where "[" stands
    Node* index = nullptr;        // Array: the index expression
};

// The numeric program of an expression (see CompileProgram below).
enum class OpCode : uint8_t {
    Const, Var, Bail, Jump, JumpIfZero, JumpIfNotZero, Truth,
    Not, Complement, RgbToYcbcr, YcbcrToRgb,
    Xor, Or, And, NotEqual, Equal, Greater, Less, GreaterEqual, LessEqual, ShiftRight, ShiftLeft,
    RotateRight, RotateLeft, Add, Subtract, Modulus, Divide, Multiply, Power, RoundTo, RoundUp, RoundDown, TruthXor,
};

// Where a binary operator takes an operand from: the stack, the
// instruction's number, or one of the instruction's variables.
enum class Source : uint8_t { Stack, Const, Var };

struct Instruction;
struct Machine;
// Runs one instruction; false when the program gives up.
using Step = bool (*)(const Instruction&, Machine&);

struct Instruction {
    OpCode code;
    Step step = nullptr;    // the code that runs it, chosen for its operator and sources
    Source left = Source::Stack;
    Source right = Source::Stack;
    uint32_t value = 0;     // Const, a Const operand: the number; jumps: the target
    Node* node = nullptr;   // Var, a Var left operand: the variable's node (name and ref)
    Node* rightNode = nullptr;  // a Var right operand
};

enum class ProgramState : uint8_t { Untried, Ready, None };

}  // namespace

struct ExpressionTree {
    std::string text;
    std::deque<Node> nodes;  // never moves a node
    Node* root = nullptr;
    ProgramState state = ProgramState::Untried;
    std::vector<Instruction> program;

    Node* Add(std::string_view piece) {
        nodes.emplace_back();
        nodes.back().text = piece;
        return &nodes.back();
    }
};

namespace {

void SetError(Node& node, const char* message, int column) {
    node.kind = NodeKind::Error;
    node.message = message;
    node.column = column;
}

// The operand `t` (trimmed): a text literal, a number, a variable or a token.
void PrepareOperand(Node& node, std::string_view t) {
    std::size_t dot = npos;
    bool inQuotes = false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (inQuotes) {
            if (c == '"' && !EscapedAt(t, i)) inQuotes = false;
        } else if (c == '"') {
            inQuotes = true;
        } else if (c == '.') {
            dot = i;
            break;
        }
    }
    std::string_view operand = t;
    if (dot != npos) {
        operand = t.substr(0, dot);
        const std::size_t bad = ParseConverter(t.substr(dot + 1), node.conv);
        if (bad != npos) return SetError(node, kUnknownFormat, static_cast<int>(dot + 2 + bad) + node.offset);
        node.hasConverter = true;
        node.dotColumn = static_cast<int>(dot) + 1;
    }
    node.operand = operand;

    if (!operand.empty() && operand[0] == '"') {
        if (operand.size() < 2 || operand.back() != '"') return SetError(node, kInvalidString, 1 + node.offset);
        node.content = operand.substr(1, operand.size() - 2).substr(0, kMaxText);
        // A "{" with a later "}" may substitute; without one the literal is constant.
        const std::size_t open = node.content.find('{');
        const std::size_t close = node.content.rfind('}');
        if (open != npos && close != npos && close > open) {
            node.kind = NodeKind::Braces;
            node.braces.assign(node.content.size(), nullptr);
        } else {
            node.kind = NodeKind::Text;
        }
        return;
    }
    if (ParseNumber(operand, 16, &node.number)) {
        node.kind = NodeKind::Number;
        return;
    }
    if (!operand.empty() && operand[0] == '$') {
        const std::size_t open = operand.find('[');
        if (open == npos) {
            node.kind = NodeKind::Variable;
            return;
        }
        const std::size_t close = MatchingBracket(operand, open);
        if (close == npos) return SetError(node, kMissingBracket, static_cast<int>(open) + 1 + node.offset);
        if (close == open + 1) return SetError(node, kEmptyBrackets, static_cast<int>(close) + 1 + node.offset);
        if (open + 11 > kMaxText) return SetError(node, kArrayNameTooLong, 1 + node.offset);
        node.kind = NodeKind::Array;
        node.open = open;
        node.index = nullptr;  // made when first evaluated
        node.content = operand.substr(open + 1, close - open - 1);
        return;
    }
    node.kind = NodeKind::Token;
}

// Examines the node's text: its parentheses, the first operator row that
// splits it, or the operand it is.
void Prepare(Node& node, ExpressionTree& tree) {
    std::size_t lead = 0;
    std::string_view t = TrimView(node.text, &lead);
    int offset = static_cast<int>(lead);

    // Parentheses must balance (outside quotes).
    int depth = 0;
    bool inQuotes = false;
    std::size_t closesAt = npos;  // where the depth first returns to 0
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '"' && !EscapedAt(t, i)) {
            inQuotes = !inQuotes;
        } else if (!inQuotes) {
            if (c == '(') {
                ++depth;
            } else if (c == ')') {
                if (--depth == 0 && closesAt == npos) closesAt = i;
            }
        }
    }
    if (depth != 0) return SetError(node, kParenthesisMismatch, offset + 1);
    if (!t.empty() && t[0] == '(' && closesAt == t.size() - 1) {
        std::size_t inner = 0;
        t = TrimView(t.substr(1, t.size() - 2), &inner);
        offset += 1 + static_cast<int>(inner);
    }
    node.offset = offset;

    for (uint64_t rows = CandidateRows(t); rows != 0; rows &= rows - 1) {
        const auto r = static_cast<std::size_t>(__builtin_ctzll(rows));
        Operands ops;
        if (!MatchRow(r, t, ops)) continue;
        for (int k = 0; k < ops.count; ++k) {
            if (TrimView(t.substr(ops.start[k], ops.end[k] - ops.start[k]), nullptr).empty())
                return SetError(node, kExpectedExpression, static_cast<int>(ops.start[k]) + 1 + offset);
        }
        for (int k = 0; k < ops.count; ++k) ops.node[k] = tree.Add(t.substr(ops.start[k], ops.end[k] - ops.start[k]));
        node.kind = NodeKind::Operator;
        node.row = r;
        node.ops = ops;
        return;
    }
    PrepareOperand(node, t);
}

// The text between the quotes, with {expression} substitution.
void RunBraces(Node& node, Value& out, const Ctx& ctx) {
    const std::string_view content = node.content;
    std::string text;
    text.reserve(content.size());
    std::size_t i = 0;
    while (i < content.size() && text.size() < kMaxText) {
        const char c = content[i];
        if (c == '{') {
            const std::size_t close = content.find('}', i + 1);
            if (close != npos) {
                Node*& inner = node.braces[i];
                if (!inner) inner = ctx.tree->Add(content.substr(i + 1, close - i - 1));
                Value v(kScratch);
                const char* ignored = nullptr;
                if (Run(*inner, v, Ctx{ctx.scope, &ignored, ctx.tree}) == 0) {
                    if (v.isText)
                        text += v.text;
                    else
                        text += FormatNumber(v.number, 16);
                    i = close + 1;
                    continue;
                }
            }
        }
        text += c;
        ++i;
    }
    SetText(out, text);
}

// An array element: the index evaluated, then "$name[XXXXXXXXh]" looked up.
int RunArray(Node& node, Value& out, const Ctx& ctx) {
    if (!node.index) node.index = ctx.tree->Add(node.content);
    Value index(kScratch);
    const char* ignored = nullptr;
    const int column = static_cast<int>(node.open) + 2;
    if (Run(*node.index, index, Ctx{ctx.scope, &ignored, ctx.tree}) != 0) return Fail(ctx, kUnknownToken, column);
    if (index.isText) return Fail(ctx, kIndexIsString, column);
    char name[kValueTextSize + 16];
    const int length = std::snprintf(name, sizeof name, "%.*s[%08Xh]", static_cast<int>(node.open),
                                     node.operand.data(), index.number);
    if (!GetVariable(std::string_view(name, static_cast<std::size_t>(length)), out, ctx.scope))
        return Fail(ctx, kUnknownToken, 1);
    return 0;
}

// The operand's value before its converter.
int OperandValue(Node& node, Value& v, const Ctx& ctx) {
    switch (node.kind) {
        case NodeKind::Number: v.SetNumber(node.number); return 0;
        case NodeKind::Text: v.SetText(node.content); return 0;
        case NodeKind::Braces: RunBraces(node, v, ctx); return 0;
        case NodeKind::Variable:
            if (!GetVariable(node.operand, v, ctx.scope, node.ref)) return Fail(ctx, kUnknownToken, 1);
            return 0;
        case NodeKind::Array: return RunArray(node, v, ctx);
        default:
            v.isText = node.conv.direction == 's' && !node.conv.hasRadix;
            return ReadTokenValue(node.operand.data(), node.operand.size(), v, false, ctx.message);
    }
}

int Run(Node& node, Value& out, const Ctx& ctx) {
    if (node.kind == NodeKind::New) Prepare(node, *ctx.tree);
    int r = 0;
    switch (node.kind) {
        case NodeKind::Error: return Fail(ctx, node.message, node.column);
        case NodeKind::Operator: r = g_rows[node.row].routine(ctx, node.ops, out); break;
        default:
            if (!node.hasConverter) {
                r = OperandValue(node, out, ctx);
            } else {
                Value v(kScratch);
                r = OperandValue(node, v, ctx);
                if (r == 0) r = ApplyConverter(node.conv, v, out, node.dotColumn, ctx);
            }
            break;
    }
    return r ? r + node.offset : 0;
}

// ---------------------------------------------------------------------------
// The numeric program.
//
// Most expressions in loops are arithmetic on numbers and variables. Once an
// expression has been evaluated, the parts of it made only of numbers,
// variables and operators are turned into a flat program that runs on
// 32-bit numbers. Those parts cannot change anything (they read variables,
// nothing else), so when the program meets anything unusual -- a variable
// that holds a text or does not exist, a division by zero, an error the text
// decides -- it gives up, and the expression is evaluated by its nodes from
// the start, with the usual results and messages. An expression with any
// other kind of operand (tokens, texts, converters, array elements) has no
// program.

constexpr int kMaxProgramDepth = 32;

// The operator of each row when both operands are numbers (rows 0, 4 to 9 are
// the logical ones, compiled with jumps).
constexpr OpCode kRowOps[kRowCount] = {
    OpCode::Bail,       OpCode::RoundTo,     OpCode::RoundUp,      OpCode::RoundDown,  OpCode::TruthXor,
    OpCode::Bail,       OpCode::Bail,        OpCode::Not,          OpCode::Bail,       OpCode::Bail,
    OpCode::Xor,        OpCode::Or,          OpCode::And,          OpCode::NotEqual,   OpCode::Equal,
    OpCode::Greater,    OpCode::Less,        OpCode::GreaterEqual, OpCode::LessEqual,  OpCode::ShiftRight,
    OpCode::ShiftLeft,  OpCode::RotateRight, OpCode::RotateLeft,   OpCode::Add,        OpCode::Subtract,
    OpCode::Modulus,    OpCode::Divide,      OpCode::Multiply,     OpCode::Complement, OpCode::Not,
    OpCode::RgbToYcbcr, OpCode::YcbcrToRgb,  OpCode::Power,
};

struct ProgramBuilder {
    ExpressionTree& tree;
    std::vector<Instruction>& code;
    int depth = 0;
    int maxDepth = 0;

    void Emit(OpCode op, int effect, uint32_t value = 0, Node* node = nullptr) {
        Instruction in{op};
        in.value = value;
        in.node = node;
        code.push_back(in);
        depth += effect;
        if (depth > maxDepth) maxDepth = depth;
    }
    std::size_t Here() const { return code.size(); }
    void Patch(std::size_t at) { code[at].value = static_cast<uint32_t>(code.size()); }

    // Appends the code that leaves the node's number on the stack.
    bool Compile(Node& node) {
        if (node.kind == NodeKind::New) Prepare(node, tree);  // examining text changes nothing
        switch (node.kind) {
            case NodeKind::Error: Emit(OpCode::Bail, 1); return true;
            case NodeKind::Number:
                if (node.hasConverter) return false;
                Emit(OpCode::Const, 1, node.number);
                return true;
            case NodeKind::Variable:
                if (node.hasConverter) return false;
                Emit(OpCode::Var, 1, 0, &node);
                return true;
            case NodeKind::Operator: break;
            default: return false;
        }
        const Operands& ops = node.ops;
        const std::size_t row = node.row;
        const int needed = row == 0 ? 3 : (row == 7 || (row >= 28 && row <= 31)) ? 1 : 2;
        if (ops.count != needed) return false;
        switch (row) {
            case 0: {  // a ? b : c
                if (!Compile(*ops.node[0])) return false;
                const std::size_t toElse = Here();
                Emit(OpCode::JumpIfZero, -1);
                if (!Compile(*ops.node[1])) return false;
                const std::size_t toEnd = Here();
                Emit(OpCode::Jump, -1);
                Patch(toElse);
                if (!Compile(*ops.node[2])) return false;
                Patch(toEnd);
                return true;
            }
            case 5: case 8:    // or: a true left gives 1 without the right
            case 6: case 9: {  // and: a false left gives 0 without the right
                const bool isOr = row == 5 || row == 8;
                if (!Compile(*ops.node[0])) return false;
                const std::size_t skip = Here();
                Emit(isOr ? OpCode::JumpIfNotZero : OpCode::JumpIfZero, -1);
                if (!Compile(*ops.node[1])) return false;
                Emit(OpCode::Truth, 0);
                const std::size_t toEnd = Here();
                Emit(OpCode::Jump, -1);
                Patch(skip);
                Emit(OpCode::Const, 1, isOr ? 1 : 0);
                Patch(toEnd);
                return true;
            }
            default: break;
        }
        if (needed == 1) {
            if (!Compile(*ops.node[0])) return false;
            Emit(kRowOps[row], 0);
            return true;
        }
        // A variable, or a number, as an operand rides with the operator.
        // The pieces read nothing but numbers, so their order does not matter.
        Instruction in{kRowOps[row]};
        Node& left = *ops.node[0];
        Node& right = *ops.node[1];
        if (right.kind == NodeKind::New) Prepare(right, tree);
        if (left.kind == NodeKind::New) Prepare(left, tree);
        int pushed = 0;
        if (Plain(right, NodeKind::Number)) {
            in.right = Source::Const;
            in.value = right.number;
        } else if (Plain(right, NodeKind::Variable)) {
            in.right = Source::Var;
            in.rightNode = &right;
        }
        if (Plain(left, NodeKind::Variable)) {
            in.left = Source::Var;
            in.node = &left;
        } else if (Plain(left, NodeKind::Number) && in.right != Source::Const) {
            in.left = Source::Const;
            in.value = left.number;
        }
        // What stays on the stack is pushed left first, so the right one is on top.
        if (in.left == Source::Stack) {
            if (!Compile(left)) return false;
            ++pushed;
        }
        if (in.right == Source::Stack) {
            if (!Compile(right)) return false;
            ++pushed;
        }
        code.push_back(in);
        depth += 1 - pushed;
        if (depth > maxDepth) maxDepth = depth;
        return true;
    }

    static bool Plain(const Node& node, NodeKind kind) { return node.kind == kind && !node.hasConverter; }
};

Step StepFor(const Instruction& in);

bool CompileProgram(ExpressionTree& tree) {
    ProgramBuilder builder{tree, tree.program};
    if (!builder.Compile(*tree.root) || builder.maxDepth > kMaxProgramDepth) {
        tree.program.clear();
        tree.program.shrink_to_fit();
        return false;
    }
    for (Instruction& in : tree.program) in.step = StepFor(in);
    return true;
}

uint32_t Rotate(uint32_t x, uint32_t n, bool left) {
    const uint32_t k = n % 32;
    if (k == 0) return x;
    return left ? (x << k) | (x >> (32 - k)) : (x >> k) | (x << (32 - k));
}

// The number of the variable `node` names, when its ref still holds and it
// holds a number.
inline bool ReadCell(const Node* node, const char* scope, std::uint64_t layout, uint32_t* number) {
    const VariableRef& ref = node->ref;
    if (ref.layout != layout || ref.scope != scope || !ref.cell || ref.cell->isText) return false;
    *number = ref.cell->number;
    return true;
}

// The program runs as threaded code: each instruction carries the function
// made for its operator and for where its operands come from, so running one
// is a call without any decision in between.
struct Machine {
    uint32_t stack[kMaxProgramDepth + 1];
    int sp = 0;
    const Instruction* base = nullptr;
    const Instruction* pc = nullptr;
    const char* scope = nullptr;
    std::uint64_t layout = 0;
};

bool StepConst(const Instruction& in, Machine& m) {
    m.stack[m.sp++] = in.value;
    return true;
}
bool StepVar(const Instruction& in, Machine& m) { return ReadCell(in.node, m.scope, m.layout, &m.stack[m.sp++]); }
bool StepBail(const Instruction&, Machine&) { return false; }
bool StepJump(const Instruction& in, Machine& m) {
    m.pc = m.base + in.value;
    return true;
}
bool StepJumpIfZero(const Instruction& in, Machine& m) {
    if (m.stack[--m.sp] == 0) m.pc = m.base + in.value;
    return true;
}
bool StepJumpIfNotZero(const Instruction& in, Machine& m) {
    if (m.stack[--m.sp] != 0) m.pc = m.base + in.value;
    return true;
}

uint32_t Truth(uint32_t a) { return a != 0; }
uint32_t LogicalNot(uint32_t a) { return a == 0; }
uint32_t Complement(uint32_t a) { return ~a; }

template <uint32_t (*F)(uint32_t)>
bool StepUnary(const Instruction&, Machine& m) {
    m.stack[m.sp - 1] = F(m.stack[m.sp - 1]);
    return true;
}

// a = a op b; false where the nodes would give an error (a divisor of 0).
template <OpCode Op>
inline bool Apply(uint32_t& a, uint32_t b) {
    if constexpr (Op == OpCode::TruthXor) a = (a != 0) != (b != 0);
    else if constexpr (Op == OpCode::Xor) a ^= b;
    else if constexpr (Op == OpCode::Or) a |= b;
    else if constexpr (Op == OpCode::And) a &= b;
    else if constexpr (Op == OpCode::NotEqual) a = a != b;
    else if constexpr (Op == OpCode::Equal) a = a == b;
    else if constexpr (Op == OpCode::Greater) a = a > b;
    else if constexpr (Op == OpCode::Less) a = a < b;
    else if constexpr (Op == OpCode::GreaterEqual) a = a >= b;
    else if constexpr (Op == OpCode::LessEqual) a = a <= b;
    else if constexpr (Op == OpCode::ShiftRight) a = b >= 32 ? 0 : a >> b;
    else if constexpr (Op == OpCode::ShiftLeft) a = b >= 32 ? 0 : a << b;
    else if constexpr (Op == OpCode::RotateRight) a = Rotate(a, b, false);
    else if constexpr (Op == OpCode::RotateLeft) a = Rotate(a, b, true);
    else if constexpr (Op == OpCode::Add) a += b;
    else if constexpr (Op == OpCode::Subtract) a -= b;
    else if constexpr (Op == OpCode::Multiply) a *= b;
    else if constexpr (Op == OpCode::Power) a = Power(a, b);
    else {
        if (b == 0) return false;  // the nodes give the message
        if constexpr (Op == OpCode::Modulus) {
            a %= b;
        } else if constexpr (Op == OpCode::Divide) {
            a /= b;
        } else {
            uint32_t q = a / b;
            const uint32_t rem = a % b;
            if (Op == OpCode::RoundTo && rem > (b >> 1)) ++q;
            if (Op == OpCode::RoundUp && rem != 0) ++q;
            a = q * b;
        }
    }
    return true;
}

// The right operand first, then the left one (on the stack's top, or pushed).
template <OpCode Op, Source L, Source R>
bool StepBinary(const Instruction& in, Machine& m) {
    uint32_t b = 0;
    if constexpr (R == Source::Stack) {
        b = m.stack[--m.sp];
    } else if constexpr (R == Source::Const) {
        b = in.value;
    } else if (!ReadCell(in.rightNode, m.scope, m.layout, &b)) {
        return false;
    }
    if constexpr (L == Source::Const) {
        m.stack[m.sp++] = in.value;
    } else if constexpr (L == Source::Var) {
        if (!ReadCell(in.node, m.scope, m.layout, &m.stack[m.sp])) return false;
        ++m.sp;
    }
    return Apply<Op>(m.stack[m.sp - 1], b);
}

template <OpCode Op, Source L>
Step BinaryStep(Source right) {
    switch (right) {
        case Source::Stack: return StepBinary<Op, L, Source::Stack>;
        case Source::Const: return StepBinary<Op, L, Source::Const>;
        case Source::Var: return StepBinary<Op, L, Source::Var>;
    }
    return StepBail;
}

template <OpCode Op>
Step BinaryStep(Source left, Source right) {
    switch (left) {
        case Source::Stack: return BinaryStep<Op, Source::Stack>(right);
        case Source::Const: return BinaryStep<Op, Source::Const>(right);
        case Source::Var: return BinaryStep<Op, Source::Var>(right);
    }
    return StepBail;
}

Step StepFor(const Instruction& in) {
    const Source l = in.left, r = in.right;
    switch (in.code) {
        case OpCode::Const: return StepConst;
        case OpCode::Var: return StepVar;
        case OpCode::Bail: return StepBail;
        case OpCode::Jump: return StepJump;
        case OpCode::JumpIfZero: return StepJumpIfZero;
        case OpCode::JumpIfNotZero: return StepJumpIfNotZero;
        case OpCode::Truth: return StepUnary<Truth>;
        case OpCode::Not: return StepUnary<LogicalNot>;
        case OpCode::Complement: return StepUnary<Complement>;
        case OpCode::RgbToYcbcr: return StepUnary<RgbToYcbcr>;
        case OpCode::YcbcrToRgb: return StepUnary<YcbcrToRgb>;
        case OpCode::Xor: return BinaryStep<OpCode::Xor>(l, r);
        case OpCode::Or: return BinaryStep<OpCode::Or>(l, r);
        case OpCode::And: return BinaryStep<OpCode::And>(l, r);
        case OpCode::NotEqual: return BinaryStep<OpCode::NotEqual>(l, r);
        case OpCode::Equal: return BinaryStep<OpCode::Equal>(l, r);
        case OpCode::Greater: return BinaryStep<OpCode::Greater>(l, r);
        case OpCode::Less: return BinaryStep<OpCode::Less>(l, r);
        case OpCode::GreaterEqual: return BinaryStep<OpCode::GreaterEqual>(l, r);
        case OpCode::LessEqual: return BinaryStep<OpCode::LessEqual>(l, r);
        case OpCode::ShiftRight: return BinaryStep<OpCode::ShiftRight>(l, r);
        case OpCode::ShiftLeft: return BinaryStep<OpCode::ShiftLeft>(l, r);
        case OpCode::RotateRight: return BinaryStep<OpCode::RotateRight>(l, r);
        case OpCode::RotateLeft: return BinaryStep<OpCode::RotateLeft>(l, r);
        case OpCode::Add: return BinaryStep<OpCode::Add>(l, r);
        case OpCode::Subtract: return BinaryStep<OpCode::Subtract>(l, r);
        case OpCode::Modulus: return BinaryStep<OpCode::Modulus>(l, r);
        case OpCode::Divide: return BinaryStep<OpCode::Divide>(l, r);
        case OpCode::Multiply: return BinaryStep<OpCode::Multiply>(l, r);
        case OpCode::Power: return BinaryStep<OpCode::Power>(l, r);
        case OpCode::RoundTo: return BinaryStep<OpCode::RoundTo>(l, r);
        case OpCode::RoundUp: return BinaryStep<OpCode::RoundUp>(l, r);
        case OpCode::RoundDown: return BinaryStep<OpCode::RoundDown>(l, r);
        case OpCode::TruthXor: return BinaryStep<OpCode::TruthXor>(l, r);
    }
    return StepBail;
}

// Runs the program; false when it gave up (nothing has changed then). The
// caller made sure that `scope` is the running level's, for which refs hold.
inline bool RunProgram(const std::vector<Instruction>& code, const char* scope, uint32_t* result) {
    Machine m;
    m.base = code.data();
    m.pc = m.base;
    m.scope = scope;
    m.layout = VariableLayout();
    const Instruction* const end = m.base + code.size();
    while (m.pc != end) {
        const Instruction& in = *m.pc++;
        if (!in.step(in, m)) return false;
    }
    *result = m.stack[0];
    return true;
}

// Evaluates the tree: by its program when it has one and it runs through,
// else by its nodes. The program is made after the first evaluation by the
// nodes, which has found the variables it reads.
int EvaluateByNodes(ExpressionTree& tree, Value& result, const char* scope, const char** message) {
    const int r = Run(*tree.root, result, Ctx{scope, message, &tree});
    if (tree.state == ProgramState::Untried) tree.state = CompileProgram(tree) ? ProgramState::Ready : ProgramState::None;
    return r;
}

inline int EvaluateTree(ExpressionTree& tree, Value& result, const char* scope, const char** message) {
    if (tree.state == ProgramState::Ready && scope == CurrentScope()) {
        uint32_t number = 0;
        if (RunProgram(tree.program, scope, &number)) {
            result.SetNumber(number);
            return 0;
        }
    }
    return EvaluateByNodes(tree, result, scope, message);
}

std::shared_ptr<ExpressionTree> NewTree(std::string_view text) {
    auto tree = std::make_shared<ExpressionTree>();
    tree->text.assign(text);
    tree->root = tree->Add(tree->text);
    return tree;
}

// Expressions evaluated by their text (command arguments, conditions, token
// indexes) are prepared once and kept here. Bounded: when full it starts
// afresh (trees still being evaluated live on through their owners).
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
constexpr std::size_t kCachedExpressions = 4096;
constexpr std::size_t kCachedTextLength = 1024;

std::shared_ptr<ExpressionTree> TreeFor(std::string_view text) {
    static std::unordered_map<std::string, std::shared_ptr<ExpressionTree>, TextHash, std::equal_to<>> cache;
    if (auto it = cache.find(text); it != cache.end()) return it->second;
    auto tree = NewTree(text);
    if (text.size() <= kCachedTextLength) {
        if (cache.size() >= kCachedExpressions) cache.clear();
        cache.emplace(std::string(text), tree);
    }
    return tree;
}

bool NumberFallback(const char* text, std::size_t length, uint32_t* number) {
    Value v;
    const char* message = nullptr;
    if (Evaluate(text, length, v, CurrentScope(), &message) != 0 || v.isText) return false;
    *number = v.number;
    return true;
}

}  // namespace

void SetTokenReader(TokenReader reader) { g_reader = reader; }
void SetTokenWriter(TokenWriter writer) { g_writer = writer; }

int ReadTokenValue(const char* text, std::size_t length, Value& value, bool show, const char** message) {
    if (g_reader) return g_reader(text, length, value, show, message);
    if (message) *message = kUnknownToken;
    return 1;
}

int WriteTokenValue(const char* text, std::size_t length, const Value& value, bool show, const char** message) {
    if (g_writer) return g_writer(text, length, value, show, message);
    if (message) *message = kUnknownToken;
    return 1;
}

void InstallNumberExpressionFallback() { SetNumberExpressionFallback(NumberFallback); }

PreparedExpression PrepareExpression(std::string_view text) {
    (void)g_rowsCompiled;
    PreparedExpression prepared;
    prepared.tree = NewTree(text);
    return prepared;
}

int Evaluate(PreparedExpression& expression, Value& result, const char* scope, const char** message) {
    if (!expression.tree) expression = PrepareExpression("");
    return EvaluateTree(*expression.tree, result, scope, message);
}

int Evaluate(std::string_view text, Value& result, const char* scope, const char** message) {
    (void)g_rowsCompiled;
    const std::shared_ptr<ExpressionTree> tree = TreeFor(text);
    return EvaluateTree(*tree, result, scope, message);
}

int Evaluate(const char* text, std::size_t length, Value& result, const char* scope, const char** message) {
    if (!text) text = "";
    return Evaluate(std::string_view(text, strnlen(text, length)), result, scope, message);
}

int ArrayElementName(std::string_view token, std::string& name, const char* scope, const char** message) {
    const Ctx ctx{scope, message, nullptr};
    const std::size_t open = token.find('[');
    if (open == npos) {
        name.assign(token);
        return 0;
    }
    const std::size_t close = MatchingBracket(token, open);
    if (close == npos) return Fail(ctx, kMissingBracket, static_cast<int>(open) + 1);
    if (close == open + 1) return Fail(ctx, kEmptyBrackets, static_cast<int>(close) + 1);
    if (open + 11 > kMaxText) return Fail(ctx, kArrayNameTooLong, 1);
    Value index;
    const char* ignored = nullptr;
    if (Evaluate(token.substr(open + 1, close - open - 1), index, scope, &ignored) != 0)
        return Fail(ctx, kUnknownToken, static_cast<int>(open) + 2);
    if (index.isText) return Fail(ctx, kIndexIsString, static_cast<int>(open) + 2);
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "[%08Xh]", index.number);
    name.assign(token.substr(0, open));
    name += suffix;
    return 0;
}

int AssignVariable(std::string_view token, const Value& value, const char** message) {
    const char* scope = CurrentScope();
    std::string name;
    if (int r = ArrayElementName(token, name, scope, message)) return r;
    if (!SetVariable(name, value, scope)) {
        if (message) *message = kVariablesFull;
        return 1;
    }
    return 0;
}
