/*
 * Wraps the C library's environment calls so that an unset variable or a failure comes back as a
 * return value.
 */
#include "platform/Environment.h"

#include <cerrno>
#include <cstdlib>

namespace platform {

std::optional<std::string> GetEnv(const char* name) {
    const char* v = name ? std::getenv(name) : nullptr;
    if (!v) return std::nullopt;
    // Copied because a later SetEnv or UnsetEnv may invalidate the pointer.
    return std::string(v);
}

bool SetEnv(const char* name, const std::string& value, int* error) {
    if (setenv(name, value.c_str(), 1) != 0) {
        if (error) *error = errno;
        return false;
    }
    return true;
}

bool UnsetEnv(const char* name) { return unsetenv(name) == 0; }

}  // namespace platform
