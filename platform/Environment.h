// Reading and setting environment variables of the running program.
#pragma once
#include <optional>
#include <string>

namespace platform {

// The variable's value; nothing when it is not set.
std::optional<std::string> GetEnv(const char* name);
// Sets the variable for this program (and the programs it starts). False with
// an errno-style `error` when that fails.
bool SetEnv(const char* name, const std::string& value, int* error = nullptr);
bool UnsetEnv(const char* name);

}  // namespace platform
