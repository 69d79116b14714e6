// The C++ side of the Python module: VORN embedded in the Python process.
// Everything VORN prints during a call is collected here, together with the
// error messages it printed and the messages it would have taken to the
// assertion prompt; the binding turns them into return values and
// exceptions once the call has returned. Nothing here knows Python.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pyvorn {

// What one call left behind.
struct CallRecord {
    std::string text;                  // everything printed
    std::vector<std::string> errors;   // error messages as printed ("ERROR: ...")
    std::vector<std::string> asserts;  // assertion messages (without "ASSERT - ")
    uint64_t assertCount = 0;          // all of them; `asserts` keeps the first few
};

// Embeds the console (no terminal, output collected), installs the assertion
// hook and the error observer. `keyWaiting` is asked whenever a command looks
// for a key press (true stops it as a key would). Idempotent.
void InstallEmbedding(bool (*keyWaiting)());

// The record of the call in progress; Begin empties it.
CallRecord& Record();
void BeginCall();

// The settings of an open board.
struct OpenRequest {
    std::string adapter = "sim";  // "sim" or "usb"
    int board = 0;                // 0..7 (KQ9BOARD)
    std::string serial;           // VORN_USB_SERIAL when not empty
    std::string product;          // product key name of the chip definition; "" keeps the default
};

// Sets the environment the adapter is chosen by and starts VORN (acquiring
// the controller). False with the reason in `error`.
bool OpenBoard(const OpenRequest& request, std::string* error);
// Ends it: acquisition, driver and bridge lock are released.
void CloseBoard();

// A VORN text value for a file name: quoted, with '\' and '"' escaped, so
// that the command's name expression gives back exactly `path`. False when
// it does not fit a command word.
bool QuoteFileName(const std::string& path, std::string* word);

}  // namespace pyvorn
