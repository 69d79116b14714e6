/*
 * Computes the operators of the expression language and finds where a text splits into their
 * operands. CandidateRows rules out rows by the characters a text lacks, and MatchRow tries one
 * row and records the operands' places in Operands. Once those operands have nodes, the row's
 * routine runs them through EvalOperand, writes its result to out and returns 0 or an error
 * column. Both matching functions read one shared split of the patterns, built by CompileRows on
 * first use. The table is checked at compile time, so a row that disagrees with its pattern stops
 * the build.
 */
#include "lang/Operators.h"

#include <cmath>
#include <cstring>
#include <string>

#include "lang/Evaluator.h"
#include "lang/ExpressionText.h"
#include "lang/ExpressionTree.h"
#include "value/Helper.h"

namespace lang {

using namespace evalmsg;

namespace evaluator {

namespace {

// ---------------------------------------------------------------------------
// The operator routines.

// Evaluates operand k; an error keeps its column, moved to the operand's place.
int EvalOperand(const Ctx& ctx, const Operands& ops, int k, Value& v) {
    const int r = Run(*ops.node[k], v, ctx);
    // Run's column counts from 1 inside the operand and start counts from 0 in the whole text, so
    // the sum counts from 1 again: column 1 of an operand starting at offset 4 becomes 5. A result
    // of 0 means success and must not be moved.
    return r ? r + static_cast<int>(ops.start[k]) : 0;
}

// Both operands of a binary operator, left first.
int EvalBoth(const Ctx& ctx, const Operands& ops, Value& a, Value& b) {
    // The count is checked before node[1] is followed, since entries from ops.count on stay null.
    if (ops.count < 2) return Fail(ctx, kMissingAfterOperator, 1);
    // When the left operand fails the right one is not run, so the left error is the one reported.
    if (int r = EvalOperand(ctx, ops, 0, a)) return r;
    return EvalOperand(ctx, ops, 1, b);
}

// Truth values are the plain numbers 1 and 0, so a comparison can itself be an operand of
// arithmetic.
void SetBool(Value& out, bool b) { out.SetNumber(b ? 1 : 0); }

// Texts: the first n characters dropped / kept.
std::string_view DropFirst(std::string_view s, uint32_t n) { return n >= s.size() ? std::string_view() : s.substr(n); }
// The size test comes first because size() - n would wrap when n is larger than the text; such a
// count leaves an empty text.
std::string_view DropLast(std::string_view s, uint32_t n) {
    return n >= s.size() ? std::string_view() : s.substr(0, s.size() - n);
}
std::string_view KeepFirst(std::string_view s, uint32_t n) { return n >= s.size() ? s : s.substr(0, n); }

// Text "%": after the first occurrence of a text, or without the first n characters.
void TextAfter(const Value& a, const Value& b, Value& out) {
    std::string_view s(a.text);
    if (b.isText) {
        const std::size_t at = s.find(b.text);
        // Only the first occurrence counts, and it is dropped too: "key=val" % "=" gives "val". A
        // text that is not found leaves s whole.
        if (at != npos) s = s.substr(at + std::strlen(b.text));
        SetText(out, std::string(s));
    } else {
        // "hello" % 2 gives "llo".
        SetText(out, std::string(DropFirst(s, b.number)));
    }
}

int OpConditional(const Ctx& ctx, const Operands& ops, Value& out) {
    if (ops.count < 3) return Fail(ctx, kMissingAfterOperator, 1);
    Value c(kScratch);
    if (int r = EvalOperand(ctx, ops, 0, c)) return r;
    // Only the chosen branch is run, straight into out, so the other can neither fail nor cost
    // time.
    return EvalOperand(ctx, ops, c.IsTrue() ? 1 : 2, out);
}

// a && b and a || b: b is evaluated only when a does not decide (a is not
// `decidedBy`).
int ShortCircuit(const Ctx& ctx, const Operands& ops, Value& out, bool decidedBy) {
    if (ops.count < 2) return Fail(ctx, kMissingAfterOperator, 1);
    Value a(kScratch);
    if (int r = EvalOperand(ctx, ops, 0, a)) return r;
    // For && decidedBy is false, so 0 && b ends here with 0; for || it is true, so 5 || b ends
    // here with 1, not with 5.
    if (a.IsTrue() == decidedBy) {
        SetBool(out, decidedBy);
        return 0;
    }
    Value b(kScratch);
    if (int r = EvalOperand(ctx, ops, 1, b)) return r;
    // The left side did not decide, so the truth of b alone is the result.
    SetBool(out, b.IsTrue());
    return 0;
}

int OpAnd(const Ctx& ctx, const Operands& ops, Value& out) { return ShortCircuit(ctx, ops, out, false); }

int OpOr(const Ctx& ctx, const Operands& ops, Value& out) { return ShortCircuit(ctx, ops, out, true); }

int OpXor(const Ctx& ctx, const Operands& ops, Value& out) {
    Value a(kScratch), b(kScratch);
    if (int r = EvalBoth(ctx, ops, a, b)) return r;
    // Compares truth, not bits: 2 xor 1 gives 0 because both sides are true. Neither side can
    // decide alone, so there is no short cut here.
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
    // The kinds are checked after both operands have run, so an error inside the right operand is
    // reported ahead of a text on the left.
    if (a.isText) return Fail(ctx, kUnexpectedString, 1);
    if (b.isText) return Fail(ctx, kUnexpectedString, 2);
    out.SetNumber(F(a.number, b.number));
    return 0;
}

uint32_t BitXor(uint32_t a, uint32_t b) { return a ^ b; }
uint32_t BitOr(uint32_t a, uint32_t b) { return a | b; }
uint32_t BitAnd(uint32_t a, uint32_t b) { return a & b; }
// The four orderings are unsigned, and their bool becomes 1 or 0. FFFFFFFFh, which is also what 0
// - 1 gives, is therefore greater than 1.
uint32_t Greater(uint32_t a, uint32_t b) { return a > b; }
uint32_t Less(uint32_t a, uint32_t b) { return a < b; }
uint32_t GreaterEqual(uint32_t a, uint32_t b) { return a >= b; }
uint32_t LessEqual(uint32_t a, uint32_t b) { return a <= b; }

template <bool Equal>
int OpCompare(const Ctx& ctx, const Operands& ops, Value& out) {
    Value a(kScratch), b(kScratch);
    if (int r = EvalBoth(ctx, ops, a, b)) return r;
    // A number and a text are not converted to each other, not even for !=, so a mixed pair is an
    // error rather than "not equal".
    if (a.isText != b.isText) return Fail(ctx, kMixedKinds, 3);
    const bool same = a.isText ? EqualNoCase(a.text, b.text) : a.number == b.number;
    // The != row has Equal false, which turns the answer round.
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
            // "hello" << 2 gives "llo" and "hello" >> 2 gives "hel".
            SetText(out, std::string(Left ? DropFirst(s, n) : DropLast(s, n)));
        } else if (s.empty()) {
            // Handled apart because the remainder by a size of 0 below would divide by zero.
            SetText(out, "");
        } else {
            const std::size_t k = n % s.size();
            // The text is cut here and its two parts change places. "hello" rotated by 7 has k =
            // 2: to the left cut is 2 and gives "llohe", to the right cut is 3 and gives "lohel".
            const std::size_t cut = Left ? k : s.size() - k;
            std::string r(s.substr(cut));
            r += s.substr(0, cut);
            SetText(out, r);
        }
        return 0;
    }
    const uint32_t x = a.number;
    if (!Rotate) {
        // C++ leaves a 32-bit shift by 32 or more undefined, so those counts give 0 explicitly.
        out.SetNumber(n >= 32 ? 0 : (Left ? x << n : x >> n));
    } else {
        const uint32_t k = n % 32;
        // k == 0 is taken out because the opposite shift would then be by 32, which is undefined.
        // 80000001h <<< 1 joins 2 and 1 to give 3.
        out.SetNumber(k == 0 ? x : (Left ? (x << k) | (x >> (32 - k)) : (x >> k) | (x << (32 - k))));
    }
    return 0;
}

int OpAdd(const Ctx& ctx, const Operands& ops, Value& out) {
    Value a(kScratch), b(kScratch);
    if (int r = EvalBoth(ctx, ops, a, b)) return r;
    if (a.isText != b.isText) return Fail(ctx, kMixedKinds, 2);
    if (!a.isText) {
        // Unsigned arithmetic wraps at 32 bits: FFFFFFFFh + 2 gives 1. Subtraction and
        // multiplication of numbers wrap the same way.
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
    // Removes the first occurrence only: "abcabc" - "b" gives "acabc". When nothing is found the
    // text stays as it was.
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
    // Tested before the division, which is undefined for a zero divisor; OpDivide and OpRound
    // guard theirs likewise.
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
            // The counterpart of TextAfter: "key=val" / "=" gives "key". Without a match the whole
            // text remains.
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
    // The count must be a number whatever the left side is, so this test comes before the split
    // into numbers and texts.
    if (b.isText) return Fail(ctx, kExpectedNumber, 2);
    if (!a.isText) {
        out.SetNumber(a.number * b.number);
        return 0;
    }
    const std::string_view s(a.text);
    std::string r;
    // Repeating an empty text would spin up to b.number times for nothing, hence the test of s.
    // The size test stops the growth once r reaches kMaxText, so r passes that limit by less than
    // one copy of s.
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
    // An exact half stays down: 25 rndto 10 has rem 5, not above 5, and gives 20, while 26 gives
    // 30. With an odd step, 13 rndto 5 has rem 3 above 2 and gives 15.
    if (Mode == Round::Nearest && rem > (d >> 1)) ++q;
    // An exact multiple is kept: 20 rndup 10 stays 20 and 21 becomes 30. Down needs no step, as
    // the division has already truncated.
    if (Mode == Round::Up && rem != 0) ++q;
    out.SetNumber(q * d);
    return 0;
}

int OpPower(const Ctx& ctx, const Operands& ops, Value& out) {
    // Goes through OpNumbers so that texts are refused with the same columns as for the other
    // number operators.
    return OpNumbers<Power>(ctx, ops, out);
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

// The conversion back to RGB can land outside a byte, and an unclamped channel would spill into
// its neighbours when packed.
int Clamp255(int x) { return x < 0 ? 0 : (x > 255 ? 255 : x); }

// ---------------------------------------------------------------------------
// The table.

constexpr Row kRows[] = {
    {"e?e:e", OpConditional, 3, OpCode::Bail, Flow::Conditional},
    {"e rndto e", OpRound<Round::Nearest>, 2, OpCode::RoundTo},
    {"e rndup e", OpRound<Round::Up>, 2, OpCode::RoundUp},
    {"e rnddn e", OpRound<Round::Down>, 2, OpCode::RoundDown},
    {"e xor e", OpXor, 2, OpCode::TruthXor},
    {"e or e", OpOr, 2, OpCode::Bail, Flow::Or},
    {"e and e", OpAnd, 2, OpCode::Bail, Flow::And},
    {"not e", OpNot, 1, OpCode::Not},
    {"e||e", OpOr, 2, OpCode::Bail, Flow::Or},
    {"e&&e", OpAnd, 2, OpCode::Bail, Flow::And},
    {"e^e", OpNumbers<BitXor>, 2, OpCode::Xor},
    {"e|e", OpNumbers<BitOr>, 2, OpCode::Or},
    {"e&e", OpNumbers<BitAnd>, 2, OpCode::And},
    {"e!=e", OpCompare<false>, 2, OpCode::NotEqual},
    {"e==e", OpCompare<true>, 2, OpCode::Equal},
    {"e>{=>}e", OpNumbers<Greater>, 2, OpCode::Greater},
    {"e<{=<}e", OpNumbers<Less>, 2, OpCode::Less},
    {"e>=e", OpNumbers<GreaterEqual>, 2, OpCode::GreaterEqual},
    {"e<=e", OpNumbers<LessEqual>, 2, OpCode::LessEqual},
    {"e>>{>}e", OpShift<false, false>, 2, OpCode::ShiftRight},
    {"e<<{<}e", OpShift<true, false>, 2, OpCode::ShiftLeft},
    {"e>>>e", OpShift<false, true>, 2, OpCode::RotateRight},
    {"e<<<e", OpShift<true, true>, 2, OpCode::RotateLeft},
    {"e+e", OpAdd, 2, OpCode::Add},
    {"e-e", OpSubtract, 2, OpCode::Subtract},
    {"e%{%}e", OpModulus, 2, OpCode::Modulus},
    {"e/e", OpDivide, 2, OpCode::Divide},
    {"e*{*}e", OpMultiply, 2, OpCode::Multiply},
    {"~e", OpComplement, 1, OpCode::Complement},
    {"!e", OpNot, 1, OpCode::Not},
    {"r2y e", OpColour<RgbToYcbcr>, 1, OpCode::RgbToYcbcr},
    {"y2r e", OpColour<YcbcrToRgb>, 1, OpCode::YcbcrToRgb},
    {"e**e", OpPower, 2, OpCode::Power},
};
// A row's index in this array is its number in the bit masks and in MatchRow.
constexpr std::size_t kRowCount = sizeof kRows / sizeof kRows[0];
static_assert(kRowCount == 33, "the operator table has 33 rows");
static_assert(kRowCount <= 64, "a mask of 64 bits holds the candidate rows");

// What a row says of itself must agree with its pattern: as many operands as
// "e"s, and a machine operation exactly when the program computes it plainly.
constexpr bool RowIsSound(const Row& row) {
    int operands = 0;
    // Each letter e counts as an operand, here and in CompileRows, so no operator word in a
    // pattern may contain an e.
    for (const char* p = row.pattern; *p; ++p) operands += *p == 'e';
    const bool plain = row.flow == Flow::Plain;
    // Worked out for plain rows too, but the last line of the test below ignores it for them.
    const bool logicalShape = row.flow == Flow::Conditional ? operands == 3 : operands == 2;
    // The upper limit of 3 matches the arrays in Operands, which MatchRow fills without a check of
    // its own.
    return operands == row.operands && operands >= 1 && operands <= 3 && plain == (row.numeric != OpCode::Bail) &&
           (plain || logicalShape);
}
constexpr bool RowsAreSound() {
    for (const Row& row : kRows)
        if (!RowIsSound(row)) return false;
    return true;
}
static_assert(RowsAreSound(), "each row's operands, operation and flow agree with its pattern");

// ---------------------------------------------------------------------------
// Matching a row's pattern.

// One piece of a pattern's literal: a character to match (without regard to
// case), or a set of characters the next text character must not be.
struct LiteralItem {
    char c = 0;
    const char* set = nullptr;  // not null: a "{...}" condition
    // set points into the pattern itself, which runs on past the closing brace, so the length has
    // to be kept.
    std::size_t setLength = 0;
};

struct Part {
    bool operand = false;
    // The longest literals in the table, such as " rndto ", take 7 items. CompileRows relies on
    // this size, so check it when adding a longer operator.
    LiteralItem items[12];
    std::size_t count = 0;
};

// A pattern split into operands and literals.
struct CompiledRow {
    // "e?e:e" is the longest row with 5 parts: three operands and two literals.
    Part parts[6];
    std::size_t partCount = 0;
};

// Every row needs each character of its literals somewhere in the text. For
// each such character, the rows that need it; a text lacking the character
// rules those rows out before any scan.
struct NeededCharacter {
    char c;
    uint64_t rows;
};

struct CompiledRows {
    CompiledRow rows[kRowCount];
    NeededCharacter needed[128];
    std::size_t neededCount = 0;

    void Need(std::size_t row, char c) {
        for (std::size_t i = 0; i < neededCount; ++i) {
            if (needed[i].c == c) {
                // The 1 must be 64 bits wide because row numbers go up to 32, beyond what a shift
                // of an int can hold.
                needed[i].rows |= uint64_t{1} << row;
                return;
            }
        }
        needed[neededCount++] = {c, uint64_t{1} << row};
    }
};

// Splits each pattern into operands and literals.
CompiledRows CompileRows() {
    CompiledRows compiled;
    for (std::size_t r = 0; r < kRowCount; ++r) {
        CompiledRow& row = compiled.rows[r];
        const char* p = kRows[r].pattern;
        while (*p) {
            // Each turn of the loop makes one part. "e>{=>}e" becomes an operand, a literal of two
            // items ('>' and the set "=>"), and another operand.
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
                    // p now stands on the closing brace, which is not part of the set.
                    item.setLength = static_cast<std::size_t>(p - item.set);
                    if (*p) ++p;
                } else {
                    // Stored in lower case, since FindLiteral lowers only the text's side when it
                    // compares. Characters of a set are not passed to Need: a match does not
                    // require them in the text.
                    item.c = Lower(*p++);
                    compiled.Need(r, item.c);
                }
            }
        }
    }
    return compiled;
}

// Made on first use, so that an evaluation at any time finds them ready.
const CompiledRows& Compiled() {
    static const CompiledRows compiled = CompileRows();
    return compiled;
}

// Abandon means the literal was there but its condition failed, and the row then gives up on the
// whole text instead of looking further along. In "a>=b>c" the ">" row stops at the first ">",
// leaving the text to another row.
enum class Scan { Found, NotFound, Abandon };

// Finds the first place at or after `from` where the literal matches, outside
// quotes, parentheses and brackets.
Scan FindLiteral(std::string_view t, std::size_t from, const Part& lit, std::size_t* at, std::size_t* length) {
    bool inQuotes = false;
    int depth = 0;
    // A literal must begin with a character, not a set, because this quick test reads only the
    // first item's c.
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
        // Both kinds of bracket share one count. Starting at 0 is right for later literals too,
        // because `from` then follows a literal that was itself found at depth 0.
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
                // At the end of the text next is '\0', which meets the condition.
                const char next = i + k < t.size() ? t[i + k] : '\0';
                if (next && std::memchr(item.set, next, item.setLength)) return Scan::Abandon;
                // A condition consumes nothing, so k and the reported length cover only the
                // literal's characters, and the tested character stays with the next operand.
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

}  // namespace

uint64_t CandidateRows(std::string_view t) {
    const CompiledRows& compiled = Compiled();
    uint64_t present[2] = {};  // the (case-folded) ASCII characters of the text
    for (const char c : t) {
        const auto u = static_cast<unsigned char>(Lower(c));
        // A 128-bit set in two words: 'a' is 97, so word 1, bit 33. Characters from 128 up are
        // skipped, as the patterns hold none.
        if (u < 128) present[u >> 6] |= uint64_t{1} << (u & 63);
    }
    // Starts with the bits of all rows set; the loop below only clears them.
    uint64_t rows = (uint64_t{1} << kRowCount) - 1;
    for (std::size_t i = 0; i < compiled.neededCount; ++i) {
        const auto u = static_cast<unsigned char>(compiled.needed[i].c);
        const uint64_t missing = ((present[u >> 6] >> (u & 63)) & 1) ^ 1;
        // 0 - missing is all ones when the character is absent and 0 when it is present, so the
        // rows needing it are cleared without a branch. "a+b" leaves only the "e+e" row. A bit
        // that stays set is no proof of a match, since the character may lie in quotes.
        rows &= ~(compiled.needed[i].rows & (0 - missing));
    }
    return rows;
}

// ops.count is not reset here and a failed match may leave operands behind, so pass a fresh
// Operands for each try.
bool MatchRow(std::size_t r, std::string_view t, Operands& ops) {
    const CompiledRow& row = Compiled().rows[r];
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
            // An operand ends where the next literal is found, and the extra step of pi skips that
            // literal. "1+2*3" against "e+e" gives 0 to 1 for the first operand and 2 to 5 for the
            // second.
            if (FindLiteral(t, pos, row.parts[pi + 1], &at, &length) != Scan::Found) return false;
            ops.end[ops.count] = at;
            pos = at + length;
            ++pi;
        } else {
            // The last operand takes the rest of the text, including further uses of the same
            // operator.
            ops.end[ops.count] = t.size();
            pos = t.size();
        }
        ++ops.count;
    }
    return true;
}

std::span<const Row> OperatorRows() { return kRows; }

uint32_t Power(uint32_t a, uint32_t b) {
    const double p = std::pow(static_cast<double>(a), static_cast<double>(b));
    // A power too large for a double gives 0; taking fmod of infinity would yield NaN, whose
    // conversion to an integer is undefined.
    if (!std::isfinite(p)) return 0;
    // fmod is exact, so this keeps the low 32 bits of the truncated integer.
    return static_cast<uint32_t>(std::fmod(std::trunc(p), 4294967296.0));
}

uint32_t RgbToYcbcr(uint32_t v) {
    const int r = static_cast<int>((v >> 16) & 0xFF);
    const int g = static_cast<int>((v >> 8) & 0xFF);
    const int b = static_cast<int>(v & 0xFF);
    // The factors are in thousandths. White, FFFFFFh, gives 219 + 16 = 235 here and 128 for cb and
    // cr, so EB8080h. y stays within 16 to 235 and the other two within 17 to 239, so no clamping
    // is needed.
    const int y = (257 * r + 504 * g + 98 * b) / 1000 + 16;
    const int cb = (439 * b - 148 * r - 291 * g) / 1000 + 128;
    const int cr = (439 * r - 368 * g - 71 * b) / 1000 + 128;
    return (static_cast<uint32_t>(y) << 16) | (static_cast<uint32_t>(cb) << 8) | static_cast<uint32_t>(cr);
}

uint32_t YcbcrToRgb(uint32_t v) {
    // Here the factors are in ten-thousandths, and y keeps that scale until the divisions below.
    // EB8080h gives 11644 * 219 = 2550036, hence 255 in each channel.
    const int y = 11644 * (static_cast<int>((v >> 16) & 0xFF) - 16);
    const int cb = static_cast<int>((v >> 8) & 0xFF) - 128;
    const int cr = static_cast<int>(v & 0xFF) - 128;
    const int r = Clamp255((y + 15960 * cr) / 10000);
    const int g = Clamp255((y - 3916 * cb - 8128 * cr) / 10000);
    const int b = Clamp255((y + 20172 * cb) / 10000);
    return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

}  // namespace evaluator

}  // namespace lang
