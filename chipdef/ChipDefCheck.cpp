/*
 * Sends every failed check to one replaceable handler kept in a shared pointer, which is never
 * null because installing nullptr puts the default printer back.
 */
#include "chipdef/ChipDefCheck.h"

#include <cstring>

#include "console/Log.h"

namespace {

void DefaultHandler(const char* file, int line, const char* condition) {
    // Only the part after the last '/' is printed; a path without one is printed whole.
    const char* base = std::strrchr(file, '/');
    LogPrint(MSG_ERR, "ERROR: Chip definition check failed: %s (%s, line %d)\n", condition, base ? base + 1 : file,
             line);
}

ChipDefCheckHandler g_handler = &DefaultHandler;

}  // namespace

ChipDefCheckHandler SetChipDefCheckHandler(ChipDefCheckHandler handler) {
    ChipDefCheckHandler previous = g_handler;
    g_handler = handler ? handler : &DefaultHandler;
    return previous;
}

void ChipDefCheckFailed(const char* file, int line, const char* condition) { g_handler(file, line, condition); }
