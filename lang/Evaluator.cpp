// The evaluator's entry points: an expression's tree (prepared, or found in
// the cache by its text) is evaluated by its numeric program when it has one
// that runs through, else by its nodes.
#include "lang/Evaluator.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "lang/ExpressionText.h"
#include "lang/ExpressionTree.h"
#include "value/Helper.h"
#include "lang/NumericProgram.h"
#include "lang/ScriptLevel.h"
#include "lang/Variables.h"

namespace lang {

using namespace evalmsg;
using namespace evaluator;

namespace {

TokenReader g_reader = nullptr;
TokenWriter g_writer = nullptr;

// Evaluates the tree: by its program when it has one and it runs through,
// else by its nodes. The program is made after the first evaluation by the
// nodes, which has found the variables it reads.
int EvaluateByNodes(ExpressionTree& tree, Value& result, const char* scope, const char** message) {
    const int r = Run(*tree.root, result, Ctx{scope, message, &tree});
    if (tree.state == ProgramState::Untried) tree.state = CompileProgram(tree) ? ProgramState::Ready : ProgramState::None;
    return r;
}

int EvaluateTree(ExpressionTree& tree, Value& result, const char* scope, const char** message) {
    if (tree.state == ProgramState::Ready && scope == CurrentScope()) {
        uint32_t number = 0;
        if (RunProgram(tree.program, scope, &number)) {
            result.SetNumber(number);
            return 0;
        }
    }
    return EvaluateByNodes(tree, result, scope, message);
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

void InstallNumberExpressionFallback() { value::SetNumberExpressionFallback(NumberFallback); }

PreparedExpression PrepareExpression(std::string_view text) {
    PreparedExpression prepared;
    prepared.tree = NewTree(text);
    return prepared;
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

}  // namespace lang

using namespace lang;

int Evaluate(lang::PreparedExpression& expression, Value& result, const char* scope, const char** message) {
    if (!expression.tree) expression = PrepareExpression("");
    return EvaluateTree(*expression.tree, result, scope, message);
}

int Evaluate(std::string_view text, Value& result, const char* scope, const char** message) {
    const std::shared_ptr<ExpressionTree> tree = CachedTree(text);
    return EvaluateTree(*tree, result, scope, message);
}

int Evaluate(const char* text, std::size_t length, Value& result, const char* scope, const char** message) {
    if (!text) text = "";
    return Evaluate(std::string_view(text, strnlen(text, length)), result, scope, message);
}
