#include "lang/Language.h"

#include "console/OutputState.h"
#include "lang/Evaluator.h"
#include "lang/ScriptLevel.h"

namespace lang {

namespace {

bool EvaluateInCurrentScope(const char* text, Value& out) {
    // The error text and column are dropped; the hook reports only success or failure.
    const char* message = nullptr;
    return Evaluate(text, kValueTextSize, out, CurrentScope(), &message) == 0;
}

}  // namespace

void InstallLanguageHooks() {
    InstallNumberExpressionFallback();
    console::SetExpressionHook(EvaluateInCurrentScope);
}

}  // namespace lang
