// The line editor of the prompt and of line input.
#pragma once
#include <cstddef>

class WordTree;

// Reads one line with history and recall keys. Returns `buffer`, or nullptr
// when the line is empty. Sets *ended (when given) when input has ended before
// a line was finished, so the caller can stop instead of prompting again.
char* ReadLine(char* buffer, std::size_t size, bool* ended = nullptr);
// The same editor with every history key inactive (INPUT LINE, value prompts).
char* ReadLineNoHistory(char* buffer, std::size_t size, bool* ended = nullptr);
// Installs the completion source of TAB (none: TAB completes nothing).
void SetCompletionTree(WordTree* tree);
