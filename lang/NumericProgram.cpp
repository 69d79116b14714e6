#include "lang/NumericProgram.h"

#include "lang/ExpressionTree.h"
#include "lang/Operators.h"
#include "lang/Variables.h"

namespace lang {

namespace evaluator {

namespace {

// The deepest stack a program may need.
constexpr int kMaxProgramDepth = 32;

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
            case NodeKind::Operator: return CompileOperator(*node.row, node.ops);
            default: return false;
        }
    }

    bool CompileOperator(const Row& row, const Operands& ops) {
        if (ops.count != row.operands) return false;
        switch (row.flow) {
            case Flow::Conditional: return CompileConditional(ops);
            case Flow::Or: return CompileShortCircuit(ops, true);
            case Flow::And: return CompileShortCircuit(ops, false);
            case Flow::Plain: break;
        }
        if (row.operands == 1) {
            if (!Compile(*ops.node[0])) return false;
            Emit(row.numeric, 0);
            return true;
        }
        return CompileBinary(row.numeric, *ops.node[0], *ops.node[1]);
    }

    // a ? b : c
    bool CompileConditional(const Operands& ops) {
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

    // or: a true left gives 1 without the right; and: a false left gives 0 without the right.
    bool CompileShortCircuit(const Operands& ops, bool isOr) {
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

    // A variable, or a number, as an operand rides with the operator.
    // The pieces read nothing but numbers, so their order does not matter.
    bool CompileBinary(OpCode op, Node& left, Node& right) {
        Instruction in{op};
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

}  // namespace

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

namespace {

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

}  // namespace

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

bool RunProgram(const std::vector<Instruction>& code, const char* scope, uint32_t* result) {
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

}  // namespace evaluator

}  // namespace lang
