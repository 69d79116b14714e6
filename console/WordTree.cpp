/*
 * Stores words as a compressed prefix tree and answers completion queries from it. Insert keeps
 * the rules that the lookups rely on: a node below the root has text, siblings differ in their
 * first byte, and children stay sorted. Contains, FindCompletion and List all go through Locate,
 * which walks down by first byte and hands back a node with its full path; the helpers then count
 * or gather the words below that node.
 */
#include "console/tree.h"

#include <algorithm>

namespace console {

namespace {

std::size_t CommonLength(std::string_view a, std::string_view b) {
    std::size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
    return n;
}

// `path` is one shared buffer: each call appends its text and cuts back to `mark` before it
// returns, so siblings start from the same parent path. A node's own word goes out before the
// longer ones below it.
void Collect(const TreeNode& node, std::string& path, std::vector<std::string>& out) {
    std::size_t mark = path.size();
    path += node.text;
    if (node.isWord) out.push_back(path);
    for (const auto& child : node.children) Collect(*child, path, out);
    path.resize(mark);
}

std::size_t CountWords(const TreeNode& node) {
    std::size_t n = node.isWord ? 1 : 0;
    for (const auto& child : node.children) n += CountWords(*child);
    return n;
}

}  // namespace

WordTree::WordTree() = default;

void WordTree::Clear() {
    m_Root.children.clear();
    m_Root.isWord = false;
    m_NumNodes = 1;
}

// With FLOAD stored, adding FLOG shares FLO: the node is cut to FLO, AD moves into a new child,
// and the loop goes round with G, which becomes a second child. The node count rises from 2 to 4.
void WordTree::Insert(std::string_view word) {
    if (word.empty()) return;
    TreeNode* node = &m_Root;
    for (;;) {
        auto& kids = node->children;
        auto it = std::lower_bound(kids.begin(), kids.end(), word,
                                   [](const std::unique_ptr<TreeNode>& child, std::string_view w) {
                                       return std::string_view(child->text) < w;
                                   });
        // Only the child just before or at the insertion point can share a first byte.
        TreeNode* match = nullptr;
        for (auto candidate : {it, it == kids.begin() ? kids.end() : it - 1}) {
            if (candidate != kids.end() && (*candidate)->text[0] == word[0]) match = candidate->get();
        }
        if (!match) {
            auto leaf = std::make_unique<TreeNode>();
            leaf->text = std::string(word);
            leaf->isWord = true;
            kids.insert(it, std::move(leaf));
            ++m_NumNodes;
            return;
        }
        std::size_t shared = CommonLength(match->text, word);
        if (shared < match->text.size()) {
            // Split the child: the shared part stays, the rest moves down.
            auto rest = std::make_unique<TreeNode>();
            rest->text = match->text.substr(shared);
            // The old word now ends at `rest`, so its flag and children must move there before
            // `match` is reset.
            rest->isWord = match->isWord;
            rest->children = std::move(match->children);
            match->text.resize(shared);
            match->isWord = false;
            match->children.clear();
            match->children.push_back(std::move(rest));
            ++m_NumNodes;
        }
        word.remove_prefix(shared);
        if (word.empty()) {
            match->isWord = true;
            return;
        }
        node = match;
    }
}

const TreeNode* WordTree::Locate(std::string_view prefix, std::string& path) const {
    const TreeNode* node = &m_Root;
    path.clear();
    while (!prefix.empty()) {
        const TreeNode* next = nullptr;
        for (const auto& child : node->children) {
            if (child->text[0] == prefix[0]) {
                next = child.get();
                break;
            }
        }
        if (!next) return nullptr;
        std::size_t shared = CommonLength(next->text, prefix);
        // Text and prefix differ before either ends. With only FLOAD stored, FLX stops here, while
        // FL ends inside the node and finds it.
        if (shared < next->text.size() && shared < prefix.size()) return nullptr;
        path += next->text;
        if (shared == prefix.size()) return next;  // the prefix ends inside or at the end of this node
        prefix.remove_prefix(shared);
        node = next;
    }
    return node;
}

bool WordTree::Contains(std::string_view word) const {
    std::string path;
    const TreeNode* node = Locate(word, path);
    // Locate also accepts a prefix that ends inside a node, so the path must equal the word: FLO
    // finds FLOAD but is not itself contained.
    return node && node->isWord && path == word;
}

std::size_t WordTree::FindCompletion(std::string_view prefix, std::string& common) const {
    common = std::string(prefix);
    std::string path;
    const TreeNode* node = Locate(prefix, path);
    if (!node) return 0;
    std::size_t count = CountWords(*node);
    if (count == 0) return 0;
    // Follow single children that are no word end: all matches share them.
    while (!node->isWord && node->children.size() == 1) {
        node = node->children.front().get();
        path += node->text;
    }
    common = path;
    return count;
}

std::vector<std::string> WordTree::List(std::string_view prefix) const {
    std::vector<std::string> out;
    std::string path;
    const TreeNode* node = Locate(prefix, path);
    if (!node) return out;
    // Collect appends this node's text itself, so it is taken off the path first.
    path.resize(path.size() - node->text.size());
    Collect(*node, path, out);
    return out;
}

}  // namespace console
