// Ending on request: Ctrl-C (SIGINT), SIGTERM and SIGHUP, with something to
// finish first (the access log, the command history).
//
// While a handler is installed, such a signal does not end the process at
// once: it is noted, and the next check on the main thread calls the handler
// and then ends the process by that same signal, so that whoever started
// VORN sees how it ended. The handler therefore runs as ordinary code, never
// inside a signal handler. A second signal ends the process at once, and so
// does the first when no check comes within a few seconds (a wait that never
// reaches one); the terminal is put back in every case.
#pragma once

namespace platform {

using EndHandler = void (*)(int signal);

// Installs `handler` (nullptr: nothing to finish, the end still waits for a
// check). Call from the main thread.
void SetEndHandler(EndHandler handler);

// When an end was requested: on the main thread, runs the handler and ends
// the process by the signal; elsewhere, and while the handler runs, nothing.
// Cheap when no signal came: a flag is read.
void CheckEndRequest();

// Work that must be done before a requested end ends the process, run on the
// main thread after the handler (at most 4 tasks; later ones are dropped):
// for example helper threads brought to a clean stop, so that no file they
// are writing is left half done.
using EndTask = void (*)();
void AddEndTask(EndTask task);

// The signal that asked VORN to end, 0 when none did.
int EndRequestSignal();

}  // namespace platform
