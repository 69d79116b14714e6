// The word tree: a prefix tree of the feature names that TAB completes at the
// prompt. Words are compared with case.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace console {

// One node: the piece of text it adds to its parent's, whether a word ends
// here, and its children in byte order of their text.
struct TreeNode {
    std::string text;
    bool isWord = false;
    std::vector<std::unique_ptr<TreeNode>> children;
};

class WordTree {
public:
    WordTree();
    WordTree(const WordTree&) = delete;
    WordTree& operator=(const WordTree&) = delete;

    // Adds a word; an empty word or one already present changes nothing.
    void Insert(std::string_view word);
    void Clear();
    bool Contains(std::string_view word) const;

    // Number of words that begin with `prefix`; `common` gets their longest
    // common prefix (or `prefix` itself when there are none).
    std::size_t FindCompletion(std::string_view prefix, std::string& common) const;
    // The words that begin with `prefix`, in the tree's order.
    std::vector<std::string> List(std::string_view prefix) const;

    std::size_t NumNodes() const { return m_NumNodes; }
    const TreeNode& Root() const { return m_Root; }

private:
    // The node whose path first covers `prefix`, with that path in `path`.
    const TreeNode* Locate(std::string_view prefix, std::string& path) const;

    std::size_t m_NumNodes = 1;  // the root counts
    TreeNode m_Root;             // its text is empty
};

}  // namespace console
