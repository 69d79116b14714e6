// The numeric program of an expression: the parts of it made only of
// numbers, variables and operators, turned into a flat program that runs on
// 32-bit numbers.
//
// Most expressions in loops are arithmetic on numbers and variables. Once an
// expression has been evaluated by its nodes, its program is made from the
// operator rows its nodes met (each row names the machine's operation for
// it). The program reads variables and nothing else, so when it meets
// anything unusual -- a variable that holds a text or does not exist, a
// division by zero, an error the text decides -- it gives up, and the
// expression is evaluated by its nodes from the start, with the usual results
// and messages. An expression with any other kind of operand (tokens, texts,
// converters, array elements) has no program.
#pragma once
#include <cstdint>
#include <vector>

namespace lang {

struct ExpressionTree;

namespace evaluator {

struct Node;

// The machine's operations.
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

// Makes the tree's program from its nodes (examining the pieces not yet
// examined, which changes nothing); false, with no program, when the tree
// has parts the program cannot run.
bool CompileProgram(ExpressionTree& tree);

// Runs the program; false when it gave up (nothing has changed then). The
// caller makes sure that `scope` is the running level's, for which the
// variables' refs hold.
bool RunProgram(const std::vector<Instruction>& code, const char* scope, uint32_t* result);

}  // namespace evaluator

}  // namespace lang
