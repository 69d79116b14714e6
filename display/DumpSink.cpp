/*
 * Takes dumped bytes in and sends them to one of three ends that the plan selects: a raw stream, a
 * picture file, or nothing. Open comes first and Close last; between them a caller either hands
 * over whole blocks, or feeds single units and marks the end of each repetition. Units meant for a
 * picture gather in memory until that mark, while a block becomes its picture at once. Close needs
 * the status of the whole dump, since that decides whether the output is kept.
 */
#include "display/DumpSink.h"

#include <cerrno>
#include <cstring>

#include "console/Log.h"
#include "display/CommandStatus.h"
#include "display/DumpPlan.h"
#include "display/ImageFile.h"
#include "platform/Files.h"

namespace display {

DumpSink::DumpSink(const DumpPlan& plan) : plan_(plan) {}

uint32_t DumpSink::Open() {
    if (plan_.toNowhere || plan_.isPicture()) return CS_OK;
    if (plan_.append) {
        appended_.f = platform::OpenFile(plan_.name, "ab");
        if (!appended_.f) return CS_FILE_OPEN;
        // Taken before the first write, so that Close knows the length to cut back to.
        if (!platform::GetFileSize(plan_.name, &appendedAt_)) appendedAt_ = 0;
        file_ = appended_.f;
        return CS_OK;
    }
    std::string why;
    if (!replacement_.Create(plan_.name, why)) return CS_FILE_OPEN;
    file_ = replacement_.stream();
    return CS_OK;
}

bool DumpSink::PutUnit(uint32_t value, uint32_t unit) {
    uint8_t bytes[4];
    // Shifting fixes the byte order whatever the host's: 0x1234 with unit 2 gives 34, then 12. The
    // array limits `unit` to 4.
    for (uint32_t i = 0; i < unit; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    return Put(bytes, unit);
}

bool DumpSink::Put(const uint8_t* data, uint64_t bytes) {
    if (plan_.isPicture()) {
        pending_.insert(pending_.end(), data, data + bytes);
        return true;
    }
    if (!file_) return true;
    return std::fwrite(data, 1, bytes, file_) == bytes;
}

uint32_t DumpSink::PutBlock(const uint8_t* data, uint64_t bytes) {
    if (plan_.isPicture()) return WritePicture(data, bytes) ? CS_OK : CS_REPORTED;
    return Put(data, bytes) ? CS_OK : CS_FILE_WRITE;
}

bool DumpSink::EndRepetition() {
    if (!plan_.isPicture()) return true;
    const bool ok = WritePicture(pending_.data(), pending_.size());
    pending_.clear();
    return ok;
}

// The picture goes into a temporary file that replaces the old one only when
// complete. A failure is told with the file's name and the reason.
bool DumpSink::WritePicture(const uint8_t* data, uint64_t bytes) {
    platform::ReplacingFile file;
    std::string why;
    if (!file.Create(plan_.name, why)) return CannotWrite(why);
    int error = IFE_OK;
    const std::size_t size = static_cast<std::size_t>(bytes);
    const std::string& temporary = file.temporaryPath();
    const int format = plan_.format;
    // Cleared so that a nonzero errno after the writer comes from this attempt; if it stays 0, the
    // writer's own code names the reason.
    errno = 0;
    if (plan_.picture == DumpPicture::Ppm) error = writePpm(temporary, data, size, format, plan_.width, plan_.height);
    if (plan_.picture == DumpPicture::Pgm) error = writePgm(temporary, data, size, format, plan_.width, plan_.height);
    if (plan_.picture == DumpPicture::Png) error = writePng(temporary, data, size, format, plan_.width, plan_.height);
    if (error != IFE_OK) return CannotWrite(errno ? std::strerror(errno) : ImageFileErrorName(error));
    return file.Commit(why) || CannotWrite(why);
}

bool DumpSink::CannotWrite(const std::string& why) const {
    LogPrint(MSG_ERR, "ERROR: Could not write '%s': %s.\n", plan_.name.c_str(), why.c_str());
    return false;
}

uint32_t DumpSink::Close(uint32_t status) {
    if (replacement_.stream()) {
        std::string why;
        if (status == CS_OK && !replacement_.Commit(why)) status = CS_FILE_WRITE;
    } else if (appended_.f) {
        // Buffered bytes can still fail to be written, so the flush must come before the choice to
        // truncate.
        if (status == CS_OK && std::fflush(appended_.f) != 0) status = CS_FILE_WRITE;
        if (status != CS_OK) platform::TruncateOpenFile(appended_.f, appendedAt_);
        const int closed = std::fclose(appended_.f);
        // Cleared so that FileCloser's destructor doesn't close the stream a second time.
        appended_.f = nullptr;
        if (closed != 0 && status == CS_OK) status = CS_FILE_WRITE;
    }
    file_ = nullptr;
    return status;
}

}  // namespace display
