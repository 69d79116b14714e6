#include "lang/ExpressionTree.h"

#include <cstdio>
#include <functional>
#include <unordered_map>

#include "lang/Evaluator.h"
#include "lang/ExpressionText.h"
#include "value/Helper.h"

namespace lang {

using namespace evalmsg;

namespace evaluator {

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

}  // namespace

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
        node.row = &OperatorRows()[r];
        node.ops = ops;
        return;
    }
    PrepareOperand(node, t);
}

namespace {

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

}  // namespace

int Run(Node& node, Value& out, const Ctx& ctx) {
    if (node.kind == NodeKind::New) Prepare(node, *ctx.tree);
    int r = 0;
    switch (node.kind) {
        case NodeKind::Error: return Fail(ctx, node.message, node.column);
        case NodeKind::Operator: r = node.row->routine(ctx, node.ops, out); break;
        default:
            if (!node.hasConverter) {
                r = OperandValue(node, out, ctx);
            } else {
                Value v(kScratch);
                r = OperandValue(node, v, ctx);
                if (r == 0) r = ApplyConverter(node.conv, v, out, node.dotColumn, ctx.message);
            }
            break;
    }
    return r ? r + node.offset : 0;
}

std::shared_ptr<ExpressionTree> NewTree(std::string_view text) {
    auto tree = std::make_shared<ExpressionTree>();
    tree->text.assign(text);
    tree->root = tree->Add(tree->text);
    return tree;
}

namespace {

// Expressions evaluated by their text (command arguments, conditions, token
// indexes) are prepared once and kept in the cache.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
constexpr std::size_t kCachedExpressions = 4096;
constexpr std::size_t kCachedTextLength = 1024;

}  // namespace

std::shared_ptr<ExpressionTree> CachedTree(std::string_view text) {
    static std::unordered_map<std::string, std::shared_ptr<ExpressionTree>, TextHash, std::equal_to<>> cache;
    if (auto it = cache.find(text); it != cache.end()) return it->second;
    auto tree = NewTree(text);
    if (text.size() <= kCachedTextLength) {
        if (cache.size() >= kCachedExpressions) cache.clear();
        cache.emplace(std::string(text), tree);
    }
    return tree;
}

}  // namespace evaluator

}  // namespace lang
