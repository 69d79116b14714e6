// Prepared expressions: each piece of an expression's text examined once
// and kept as a node.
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
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lang/Converter.h"
#include "lang/NumericProgram.h"
#include "lang/Operators.h"
#include "value/Value.h"
#include "lang/Variables.h"

namespace lang {

namespace evaluator {

// One evaluation: the variable scope, where the message goes, and the tree
// whose nodes it meets.
struct Ctx {
    const char* scope;
    const char** message;
    ExpressionTree* tree;
};

inline int Fail(const Ctx& ctx, const char* message, int column) {
    if (ctx.message) *ctx.message = message;
    return column;
}

enum class NodeKind : uint8_t { New, Error, Operator, Number, Text, Braces, Variable, Array, Token };

struct Node {
    std::string_view text;  // as handed to the evaluator, blanks and parentheses included
    NodeKind kind = NodeKind::New;
    int offset = 0;         // columns before the expression proper (blanks, a removed "(")
    // Error: the message and its column within `text`.
    const char* message = nullptr;
    int column = 0;
    // Operator: the row and its operands.
    const Row* row = nullptr;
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

// Examines a New node's text: its parentheses, the first operator row that
// splits it, or the operand it is. Changes nothing but the node and the tree.
void Prepare(Node& node, ExpressionTree& tree);

// Evaluates the node (preparing it first when it is New): 0 or an error
// column within its text, with the message.
int Run(Node& node, Value& out, const Ctx& ctx);

}  // namespace evaluator

struct ExpressionTree {
    std::string text;
    std::deque<evaluator::Node> nodes;  // never moves a node
    evaluator::Node* root = nullptr;
    evaluator::ProgramState state = evaluator::ProgramState::Untried;
    std::vector<evaluator::Instruction> program;

    evaluator::Node* Add(std::string_view piece) {
        nodes.emplace_back();
        nodes.back().text = piece;
        return &nodes.back();
    }
};

namespace evaluator {

// A tree of one node for `text`, not yet examined.
std::shared_ptr<ExpressionTree> NewTree(std::string_view text);

// The tree for `text`, kept for the next evaluation of the same text.
// Bounded: when full it starts afresh (trees still being evaluated live on
// through their owners).
std::shared_ptr<ExpressionTree> CachedTree(std::string_view text);

}  // namespace evaluator

}  // namespace lang
