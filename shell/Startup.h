// The start-up steps that reach into other subsystems, one call each, so the
// program entry reads as the sequence it is.
#pragma once
#include <string>

namespace shell {

// Installs the token reader and the number parser's expression fallback.
void StartupInstallCallbacks();
// /debug: and /break: switches; false when the switch's parser rejected it.
bool StartupDebugSwitch(const char* text);
bool StartupBreakSwitch(const char* text);
// Fills the line editor's completion tree with the chip definition's feature names.
void StartupFillWordTree();
// Acquires the controller; on failure prints the HCL's error and returns false.
// `quiet` keeps the bridge's notes from the console.
bool StartupAcquire(bool quiet = false);
// The /list switch: prints the USB bridge adapters the transport can see;
// false when they cannot be listed.
bool StartupListAdapters();
// Tells the chip model whether it is live and clears the autostride features.
void StartupPrepareChipModel(bool live);
// Makes every end finish the run: loads the command history of an
// interactive run at a terminal, and lets Ctrl-C, SIGTERM and SIGHUP write
// the access log and the history before they end VORN.
void StartupPrepareEnd(bool interactive);
// Reports a startup script that exists but cannot be read.
void StartupReportUnreadableScript(const std::string& name);
// Finishes what the program started (the debug log, the history, the user
// variables). False when the debug log could not be written.
bool StartupFinish();

}  // namespace shell
