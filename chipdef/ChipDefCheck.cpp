/*
 * Routes failed model checks to one replaceable, process-wide handler, which by default prints the
 * condition, the bare file name and the line.
 */
#include "chipdef/ChipDefCheck.h"

#include <cstring>

#include "console/Log.h"

using namespace chipdef;

namespace {

void DefaultHandler(const char* file, int line, const char* condition) {
    const char* base = std::strrchr(file, '/');
    LogPrint(MSG_ERR, "ERROR: Chip definition check failed: %s (%s, line %d)\n", condition, base ? base + 1 : file,
             line);
}

ChipDefCheckHandler g_handler = &DefaultHandler;

}  // namespace

ChipDefCheckHandler chipdef::SetChipDefCheckHandler(ChipDefCheckHandler handler) {
    ChipDefCheckHandler previous = g_handler;
    // g_handler is therefore never null, so ChipDefCheckFailed calls it without a test.
    g_handler = handler ? handler : &DefaultHandler;
    return previous;
}

void chipdef::ChipDefCheckFailed(const char* file, int line, const char* condition) { g_handler(file, line, condition); }
