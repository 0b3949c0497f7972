// Per-frame statistics file.
#include "host/FrameStatsLog.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>

namespace host {

// Writes one text line per frame through a C stream and keeps the first write error, so that
// write() can carry on silently and close() gives the verdict. Without an open file write() does
// nothing and close() succeeds. The destructor closes the file but reports nothing.
FrameStatsLog::~FrameStatsLog() {
    if (file_) std::fclose(file_);
}

bool FrameStatsLog::close(std::string& error) {
    if (!file_) return true;
    int err = writeErrno_;
    // Buffered lines may reach the disk only now, so errno is read straight after the flush. EIO
    // stands in when only the stream's error flag is left.
    if (std::fflush(file_) != 0 && err == 0) err = errno;
    if (std::ferror(file_) && err == 0) err = EIO;
    if (std::fclose(file_) != 0 && err == 0) err = errno;
    file_ = nullptr;
    if (err == 0) return true;
    error = "--stats: cannot write " + path_ + ": " + std::strerror(err);
    return false;
}

bool FrameStatsLog::open(const std::string& path, std::string& error) {
    path_ = path;
    writeErrno_ = 0;
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        error = "--stats: cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    if (std::fputs("# frame step_ms work_ms draw_calls quads\n", file_) < 0) writeErrno_ = errno;
    return true;
}

void FrameStatsLog::write(int64_t frame, double stepSeconds, double workSeconds,
                          const engine::FrameStats& stats) {
    if (!file_) return;
    if (std::fprintf(file_, "%" PRId64 " %.3f %.3f %d %d\n", frame, stepSeconds * 1000,
                     workSeconds * 1000, stats.drawCalls, stats.quads) < 0 &&
        writeErrno_ == 0)
        writeErrno_ = errno;
}

}  // namespace host
