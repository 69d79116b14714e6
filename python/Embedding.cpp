/*
 * Runs VORN inside a host process by taking over its outlets: printed text, error messages and
 * assertions are gathered in one process-wide record. InstallEmbedding has to come first; each
 * call then starts with BeginCall, and its outcome is read from Record before the next one empties
 * it. OpenBoard passes the settings on through environment variables and starts the shell, and
 * CloseBoard ends it.
 */
#include "python/Embedding.h"

#include <string_view>

#include "chipdef/ChipDef.h"
#include "console/Log.h"
#include "hcl/HclAssert.h"
#include "value/ArgVector.h"
#include "platform/Console.h"
#include "platform/Environment.h"
#include "shell/Embedding.h"
#include "simdriver/SimDriver.h"

namespace pyvorn {

namespace {

// A failing adapter can assert thousands of times in one call (every poll of
// a read that never gets its answer); the first ones say what happened.
constexpr std::size_t kKeptAsserts = 8;

CallRecord g_record;
bool g_installed = false;

void Collect(std::string_view text) { g_record.text.append(text); }

void Observe(const char* text) {
    std::string message = text;
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
    while (!message.empty() && message.front() == '\n') message.erase(message.begin());
    if (!message.empty()) g_record.errors.push_back(std::move(message));
}

// Counts every assertion but keeps the first eight texts, so a nonzero count implies that at least
// one text is there.
void Assert(const char* message) {
    if (g_record.asserts.size() < kKeptAsserts) g_record.asserts.emplace_back(message);
    ++g_record.assertCount;
}

}  // namespace

void InstallEmbedding(bool (*keyWaiting)()) {
    platform::ConsoleEmbedding embedding;
    embedding.write = Collect;
    embedding.keyWaiting = keyWaiting;
    platform::ConsoleEmbed(embedding);
    // The console is embedded again on each call, so a new keyWaiting takes effect; the hooks
    // below are set once.
    if (g_installed) return;
    g_installed = true;
    hcl::SetAssertHook(Assert);
    simdriver::InstallSimDriver();  // VORN_ADAPTER=sim
    console::SetErrorObserver(Observe);
}

CallRecord& Record() { return g_record; }

void BeginCall() {
    g_record.text.clear();
    g_record.errors.clear();
    g_record.asserts.clear();
    g_record.assertCount = 0;
}

bool OpenBoard(const OpenRequest& request, std::string* error) {
    platform::SetEnv("VORN_ADAPTER", request.adapter);
    platform::SetEnv("KQ9BOARD", std::to_string(request.board));
    if (!request.serial.empty()) platform::SetEnv("VORN_USB_SERIAL", request.serial);
    if (!request.product.empty() && !chipdef::TheChipDef().SelectProduct(request.product.c_str())) {
        *error = "ERROR: The chip definition has no product '" + request.product + "'.";
        return false;
    }
    if (shell::EmbeddedStart()) return true;
    *error = g_record.text;
    while (!error->empty() && (error->back() == '\n' || error->back() == ' ')) error->pop_back();
    // Comes after the message was copied, since finishing may still print into the same record.
    shell::EmbeddedFinish();
    return false;
}

void CloseBoard() { shell::EmbeddedFinish(); }

bool QuoteFileName(const std::string& path, std::string* word) {
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '\0') return false;
        if (c == '\\' || c == '"') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    // The size must leave room for the terminating zero. Quotes and escapes count: a name of three
    // characters with one backslash takes six.
    if (quoted.size() >= kArgWordSize) return false;
    *word = std::move(quoted);
    return true;
}

}  // namespace pyvorn
