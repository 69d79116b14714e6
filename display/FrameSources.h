// Where FLOAD's frames come from, each in the load format and of the plan's
// frame size: the frames of a video from its first frame P on, pictures (one,
// or the files of a numbered sequence), or raw files (one, or a sequence,
// each read from the offset on).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace display {

struct LoadPlan;

class FrameSource {
public:
    virtual ~FrameSource() = default;
    // Gets ready for the first frame, on the thread that reads the frames
    // (a decoder's own threads inherit its CPUs). False with the reason in
    // `error`.
    virtual bool Open(std::string& error) {
        (void)error;
        return true;
    }
    // Frame k (0 .. the plan's frames - 1) into `frame`. It may run on a
    // thread of its own, so it prints nothing: false with the reason in
    // `error` (the caller prints "ERROR: <error>").
    virtual bool Read(uint32_t k, uint8_t* frame, std::string& error) = 0;

    // A source whose frames decode in order but convert independently (a
    // video) can split Read in two, so that several frames convert on
    // threads of their own while the next ones decode. Decode runs in frame
    // order on one thread and hands on a token, Convert on any thread (with
    // scratch buffers of that thread), Discard drops a token not converted.
    struct Scratch {
        std::vector<uint8_t> a, b;
    };
    virtual bool TwoStage() const { return false; }
    virtual bool Decode(uint32_t k, void*& token, std::string& error) {
        (void)k, (void)token, (void)error;
        return false;
    }
    virtual bool Convert(void* token, uint8_t* frame, Scratch& scratch, std::string& error) {
        (void)token, (void)frame, (void)scratch, (void)error;
        return false;
    }
    virtual void Discard(void* token) { (void)token; }
    // Convert decodes too (the frames stand alone): more converters pay.
    virtual bool ConvertDecodes() const { return false; }
    // Convert is quick (a single pass over the frame): fewer converters do.
    virtual bool ConvertsQuickly() const { return false; }
};

// The source of the plan's frames; the plan must outlive it.
std::unique_ptr<FrameSource> MakeFrameSource(const LoadPlan& plan);

}  // namespace display
