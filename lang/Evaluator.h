// The expression evaluator: turns the text of one expression into a Value.
//
// A fixed table of 33 operator patterns, tried from the loosest to the
// tightest, splits the text at the first place (outside quotes, parentheses
// and brackets) where a pattern matches; each piece is evaluated again by the
// operator's routine. Text that no pattern splits is one operand: a text
// literal ("..." with {expression} substitution), a number literal (default
// radix 16), a user variable ($name, $$name, $name[index]) or a token, read
// through the installed token reader. An operand may end in a converter
// (.n / .s with radix letter, "_" and width).
//
// Results are 0 on success, else the 1-based column of the error within the
// given text, with a static message stored through `message`. Nothing prints.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "value/Value.h"

namespace lang {

// Reads the token `text` into `value`. On entry value.isText asks for the
// text form of a feature. With `show` the access is echoed. 0 or an error
// column with the message.
using TokenReader = int (*)(const char* text, std::size_t length, Value& value, bool show,
                            const char** message);
// Writes `value` into the token `text`; same conventions.
using TokenWriter = int (*)(const char* text, std::size_t length, const Value& value, bool show,
                            const char** message);

// Installed at start by the shell once tokens exist; until then every token
// is "Unknown token or expression.".
void SetTokenReader(TokenReader reader);
void SetTokenWriter(TokenWriter writer);
// Calls the installed reader / writer, or fails at column 1.
int ReadTokenValue(const char* text, std::size_t length, Value& value, bool show, const char** message);
int WriteTokenValue(const char* text, std::size_t length, const Value& value, bool show,
                    const char** message);

// Installs the evaluator as the expression fall-back of ReadNumberArg
// (value/Helper.h), evaluating in the running script's scope.
void InstallNumberExpressionFallback();

}  // namespace lang

// Evaluates `text` in the variable scope `scope` (null at the prompt). The
// text is prepared once (see PreparedExpression) and kept for the next
// evaluation of the same text.
int Evaluate(const char* text, std::size_t length, Value& result, const char* scope, const char** message);
int Evaluate(std::string_view text, Value& result, const char* scope, const char** message);

namespace lang {

// An expression examined once and evaluated many times, with the results,
// messages and columns of Evaluate on its text. Its pieces are examined when
// first evaluated; variables are found once and reached directly while the
// variable table has not changed in a way that could move or hide them.
// Copies share the prepared pieces.
struct ExpressionTree;
struct PreparedExpression {
    std::shared_ptr<ExpressionTree> tree;  // null: not prepared (evaluates the empty text)
};
PreparedExpression PrepareExpression(std::string_view text);

}  // namespace lang

int Evaluate(lang::PreparedExpression& expression, Value& result, const char* scope, const char** message);

namespace lang {

// "$name[expression]" -> "$name[XXXXXXXXh]" with the index evaluated in
// `scope`; a name without "[" is returned unchanged. Anything after the
// closing bracket is dropped. 0 or an error column within `token`.
int ArrayElementName(std::string_view token, std::string& name, const char* scope, const char** message);

// The assignment form "$name = command": stores `value` in the variable named
// by `token` ("$name", "$$name" or an array element) in the running level's
// scope. 0 on success, else a column within the token and a message; a full
// table gives column 1 and "Failed to create user variable; exceeded maximum
// number of variables.".
int AssignVariable(std::string_view token, const Value& value, const char** message);

// The error texts (static; the same pointers are returned through `message`).
namespace evalmsg {
inline constexpr const char* kParenthesisMismatch = "Parenthesis mismatch.";
inline constexpr const char* kExpectedExpression = "Expected an expression here.";
inline constexpr const char* kMissingAfterOperator = "Missing an expression after the operator.";
inline constexpr const char* kUnknownFormat = "Unknown format specifier.";
inline constexpr const char* kNumToNum = "Cannot convert a numerical value to a numerical value.";
inline constexpr const char* kInvalidString = "Invalid string value.";
inline constexpr const char* kMissingBracket = "Missing closing bracket.";
inline constexpr const char* kEmptyBrackets = "Missing contents in brackets.";
inline constexpr const char* kArrayNameTooLong = "Array name too long.";
inline constexpr const char* kUnknownToken = "Unknown token or expression.";
inline constexpr const char* kIndexIsString = "Value cannot be a string.";
inline constexpr const char* kUnexpectedString = "Unexpected string value.";
inline constexpr const char* kMixedKinds = "Cannot mix numerical and string values here.";
inline constexpr const char* kExpectedNumber = "Expected a numerical value here.";
inline constexpr const char* kDivideByZero = "Cannot divide by zero.";
inline constexpr const char* kModulusZero = "Modulus not supported for strings.";
inline constexpr const char* kRoundingZero = "Rounding not supported for strings.";
inline constexpr const char* kVariablesFull =
    "Failed to create user variable; exceeded maximum number of variables.";
}  // namespace evalmsg

}  // namespace lang
