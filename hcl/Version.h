// The identification banner of the program and its configuration block.
#pragma once
#include <cstddef>

// Writes the banner into `buffer` (truncated to `length`, always terminated).
// `revision` is a text like " $Revision: 69 $"; the build number is the
// decimal number after its ':'.
void seGetVersionText(const char* program, const char* description, const char* revision, char* buffer,
                      std::size_t length);
