#include "shell/Assignment.h"

#include "console/Log.h"

bool AssignResult(const char*, int column, const Value&) {
    return LogErrorAt(column, "ERROR: %s\n", "Unknown token or expression.");
}
