// The driver of the simulated board: the transport's pipes lead to a
// sim::Board in this process.
#include "simdriver/SimDriver.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "hcl/AccessLog.h"
#include "hcl/HclAssert.h"
#include "platform/Console.h"
#include "platform/EndRequest.h"
#include "platform/Environment.h"
#include "platform/TemporaryFiles.h"
#include "sim/Board.h"
#include "sim/PanelOutput.h"
#include "sim/PanelPng.h"

namespace simdriver {

namespace {

int g_failingSends = 0;  // FailSimBoardSends
using namespace hcl;

// Copies at most `size` bytes and adds no terminating zero, so the returned count is the only mark
// of where the text ends.
std::size_t CopyText(const std::string& text, uint8_t* buffer, std::size_t size) {
    std::size_t n = text.size() < size ? text.size() : size;
    if (n) std::memcpy(buffer, text.data(), n);
    return n;
}

class SimDriver final : public UsbDriver {
public:
    bool Open(const char*) override {
        static bool told = false;
        if (!told) {
            if (platform::ConsoleCursorColumn() != 0) ConsoleText("\n");  // after RESET's " Resetting ..."
            ConsoleText("NOTE: VORN_ADAPTER=sim - talking to the simulated board, not to hardware.\n");
            told = true;
        }
        open_ = true;
        return true;
    }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    bool DriverVersion(uint16_t version[3]) override {
        version[0] = kTransportMajor;
        version[1] = kTransportMinor;
        version[2] = 0;
        return open_;
    }
    bool PipeInfo(uint8_t* buffer, std::size_t size, std::size_t* returned) override {
        *returned = CopyText("simulated board: pipe 0 requests, pipe 2 answers", buffer, size);
        return open_;
    }
    bool Send(int pipe, const uint8_t* data, std::size_t length, bool transferFlag, std::size_t* accepted,
              int* error) override {
        if (!open_ || pipe != kRequestPipe) {
            *error = open_ ? EINVAL : ENODEV;
            return false;
        }
        if (g_failingSends > 0) {
            --g_failingSends;
            *accepted = 0;
            *error = EIO;
            return false;
        }
        SimBoard().HostOut(data, length, transferFlag);
        *accepted = length;
        return true;
    }
    bool Receive(int pipe, uint8_t* buffer, std::size_t size, bool transferFlag, std::size_t* received,
                 int* error) override {
        if (!open_ || pipe != kAnswerPipe) {
            *error = open_ ? EINVAL : ENODEV;
            return false;
        }
        sim::Board& board = SimBoard();
        if (board.PendingAnswerBytes() == 0) {  // the board answers at once or never
            *received = 0;
            *error = ETIMEDOUT;
            return false;
        }
        *received = board.HostIn(buffer, size, transferFlag);
        return true;
    }

    bool Simulated() const override { return true; }

private:
    bool open_ = false;
};

bool g_boardMade = false;

// The access log's last line: the registers the board was asked for but
// does not model (nothing when the board was never used).
std::string UnmodelledRegistersNote() {
    if (!g_boardMade) return "";
    const std::string list = SimBoard().chip().UnmodelledSummary();
    return list.empty() ? "" : "' Unmodelled registers: " + list + "\n";
}

}  // namespace

std::unique_ptr<hcl::UsbDriver> MakeSimDriver() { return std::make_unique<SimDriver>(); }

namespace {

// The board's panel outputs (below), reachable for EndPanel.
std::unique_ptr<sim::PanelOutputs>* g_panel = nullptr;

void EndPanel() {
    if (g_panel) g_panel->reset();
}

}  // namespace

sim::Board& SimBoard() {
    static sim::Board board;
    g_boardMade = true;
    // What the board's panel shows, as VORN_PANEL asks. Made after the board,
    // so ended before it with the program; a requested end (Ctrl-C, SIGTERM)
    // ends it first, so that the last picture is written whole and no
    // temporary file stays behind.
    static std::unique_ptr<sim::PanelOutputs> panel = [] {
        sim::SetTemporaryFileGuard({platform::CreateGuardedTemporary, platform::ReleaseTemporary});
        auto outputs = std::make_unique<sim::PanelOutputs>(board, platform::GetEnv("VORN_PANEL").value_or(""));
        platform::AddEndTask(EndPanel);
        return outputs;
    }();
    g_panel = &panel;
    return board;
}

void InstallSimDriver() {
    hcl::SetSimDriverFactory(MakeSimDriver);
    hcl::SetAccessLogNotes(UnmodelledRegistersNote);
}

void FailSimBoardSends(int sends) { g_failingSends = sends > 0 ? sends : 0; }

}  // namespace simdriver
