// The operator table drives both ways of evaluating: the nodes run a row's
// routine, the numeric program the operation the same row names. For every
// row of the table, whatever its place, an expression made from its own
// pattern is split by that row, has a program, and the program gives what
// the nodes give (or gives up where the nodes find an error).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lang/Evaluator.h"
#include "lang/ExpressionTree.h"
#include "lang/NumericProgram.h"
#include "lang/Operators.h"
#include "lang/Variables.h"

namespace {

using lang::evaluator::OperatorRows;
using lang::evaluator::Row;

const uint32_t kNumbers[] = {0, 1, 2, 3, 7, 31, 32, 33, 0x80000001u, 0xFFFFFFFFu, 0x00123456u};

// How an operand is written: a variable (the instruction reads it), a number
// (the instruction carries it), or an expression (its value is on the stack).
enum class Form { Variable, Number, Nested };

std::string Operand(int k, uint32_t n, Form form) {
    const std::string name = std::string("$") + static_cast<char>('a' + k);
    char number[16];
    std::snprintf(number, sizeof number, "%Xh", n);
    switch (form) {
        case Form::Variable: return name;
        case Form::Number: return number;
        case Form::Nested: return "(" + name + "+0)";
    }
    return name;
}

// The row's pattern with its operands written in: "e>{=>}e" gives "$a>$b".
std::string Expression(const Row& row, const uint32_t* numbers, Form form) {
    std::string text;
    int k = 0;
    for (const char* p = row.pattern; *p; ++p) {
        if (*p == 'e') {
            text += Operand(k, numbers[k], form);
            ++k;
        } else if (*p == '{') {
            while (*p && *p != '}') ++p;
        } else {
            text += *p;
        }
    }
    return text;
}

void SetNumber(const char* name, uint32_t n) {
    Value v;
    v.SetNumber(n);
    ASSERT_TRUE(lang::SetVariable(name, v, nullptr));
}

class OperatorTable : public ::testing::Test {
protected:
    void SetUp() override { lang::DeleteAllVariables(); }
    void TearDown() override { lang::DeleteAllVariables(); }
};

TEST_F(OperatorTable, EachRowSaysItsOperandsAndSplitsItsOwnPattern) {
    for (const Row& row : OperatorRows()) {
        SCOPED_TRACE(row.pattern);
        const uint32_t numbers[3] = {1, 2, 3};
        lang::PreparedExpression e = lang::PrepareExpression(Expression(row, numbers, Form::Variable));
        lang::evaluator::Prepare(*e.tree->root, *e.tree);
        ASSERT_EQ(e.tree->root->kind, lang::evaluator::NodeKind::Operator);
        EXPECT_EQ(e.tree->root->row, &row) << "split by another row";
        EXPECT_EQ(e.tree->root->ops.count, row.operands);
    }
}

TEST_F(OperatorTable, CompiledAndInterpretedAgreeForEveryRow) {
    for (const Row& row : OperatorRows()) {
        SCOPED_TRACE(row.pattern);
        for (Form form : {Form::Variable, Form::Number, Form::Nested}) {
            for (uint32_t a : kNumbers) {
                for (uint32_t b : kNumbers) {
                    for (std::size_t ci = 0; ci < (row.operands == 3 ? 3u : 1u); ++ci) {
                        const uint32_t numbers[3] = {a, b, kNumbers[ci + 3]};
                        SetNumber("$a", a);
                        SetNumber("$b", b);
                        SetNumber("$c", numbers[2]);
                        const std::string text = Expression(row, numbers, form);
                        SCOPED_TRACE(text);

                        // By the nodes: the first evaluation of a fresh expression.
                        lang::PreparedExpression e = lang::PrepareExpression(text);
                        Value byNodes;
                        const char* message = nullptr;
                        const int column = Evaluate(e, byNodes, nullptr, &message);
                        ASSERT_EQ(e.tree->state, lang::evaluator::ProgramState::Ready) << "no program";

                        // By the program the first evaluation made.
                        uint32_t byProgram = 0;
                        if (lang::evaluator::RunProgram(e.tree->program, nullptr, &byProgram)) {
                            ASSERT_EQ(column, 0) << "the program ran where the nodes found: " << message;
                            ASSERT_FALSE(byNodes.isText);
                            ASSERT_EQ(byProgram, byNodes.number);
                        } else {
                            ASSERT_NE(column, 0) << "the program gave up on " << byNodes.number;
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
