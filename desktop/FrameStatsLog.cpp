// Per-frame statistics file.
#include "desktop/FrameStatsLog.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>

namespace desktop {

// Writes one text line per frame, under a header line that open() puts first. With no file open
// write() returns at once, so callers need not ask whether statistics are on, and destruction
// closes the file.
FrameStatsLog::~FrameStatsLog() {
    close();
}

void FrameStatsLog::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

bool FrameStatsLog::open(const std::string& path, std::string& error) {
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        error = "--stats: cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    std::fputs("# frame step_ms work_ms draw_calls quads\n", file_);
    return true;
}

void FrameStatsLog::write(int64_t frame, double stepSeconds, double workSeconds,
                          const engine::FrameStats& stats) {
    if (!file_) return;
    // Times come in seconds and go out in milliseconds: 0.0166667 is written as 16.667.
    std::fprintf(file_, "%" PRId64 " %.3f %.3f %d %d\n", frame, stepSeconds * 1000,
                 workSeconds * 1000, stats.drawCalls, stats.quads);
}

}  // namespace desktop
