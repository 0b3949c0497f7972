// The --stats file: one line per frame with its number, the step it advanced the game by, the
// time the frame's work took and what it drew.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/core/Renderer.h"

namespace host {

class FrameStatsLog {
  public:
    FrameStatsLog() = default;
    ~FrameStatsLog();
    FrameStatsLog(const FrameStatsLog&) = delete;
    FrameStatsLog& operator=(const FrameStatsLog&) = delete;

    // False (and the reason in error) when the file cannot be written.
    bool open(const std::string& path, std::string& error);
    bool isOpen() const { return file_ != nullptr; }
    // Closes the file; false (and the reason in error) when any line could not be written,
    // a full disk included (which only the last flush may reveal).
    bool close(std::string& error);
    // Columns: frame, step in ms, work in ms, draw calls, quads.
    void write(int64_t frame, double stepSeconds, double workSeconds,
               const engine::FrameStats& stats);

  private:
    std::FILE* file_ = nullptr;
    std::string path_;
    int writeErrno_ = 0;  // the first write's failure
};

}  // namespace host
