// The operator table: 33 patterns tried from the loosest to the tightest.
// In a pattern "e" stands for an operand; every other character must appear
// literally (without regard to case, blanks included); a set in braces, such
// as {=>}, is a condition on the next character of the text: it must not be
// one of those. A row splits a text at the first place (outside quotes,
// parentheses and brackets) where its pattern matches.
//
// Each row carries everything known about its operator: its routine (the
// operator on any values, as the prepared nodes run it), the number of its
// operands, the numeric program's operation for it, and whether it is one of
// the logical operators that may leave an operand unevaluated. Nothing
// depends on where a row stands but the precedence.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "lang/NumericProgram.h"
#include "value/Value.h"

namespace lang {

namespace evaluator {

struct Ctx;
struct Node;

// Where a matched row's operands lie in the text, and (once prepared) their nodes.
struct Operands {
    std::size_t start[3] = {};
    std::size_t end[3] = {};
    Node* node[3] = {};  // each operand's expression
    int count = 0;
};

// The operator on any values; 0 or an error column.
using Routine = int (*)(const Ctx&, const Operands&, Value&);

// How the numeric program computes a row.
enum class Flow : uint8_t {
    Plain,        // its operands, then its operation
    Conditional,  // "?:": only the chosen branch
    Or,           // a true left gives 1 without the right
    And,          // a false left gives 0 without the right
};

struct Row {
    const char* pattern;
    Routine routine;
    int operands;     // the "e"s of the pattern
    OpCode numeric;   // the operation on numbers of a Plain row (Bail for the others)
    Flow flow = Flow::Plain;
};

// The rows, loosest first.
std::span<const Row> OperatorRows();

// The rows that may match `t`, as a bit mask of row numbers: a row whose
// literals hold a character the text lacks cannot match anywhere.
uint64_t CandidateRows(std::string_view t);

// Matches row `r`'s pattern against `t`. False when it does not match;
// otherwise `ops` holds the places of its operands.
bool MatchRow(std::size_t r, std::string_view t, Operands& ops);

// The operations on numbers that the routines and the numeric program share.
uint32_t Power(uint32_t a, uint32_t b);
uint32_t RgbToYcbcr(uint32_t v);
uint32_t YcbcrToRgb(uint32_t v);

}  // namespace evaluator

}  // namespace lang
