// The log: printf-style lines at a level, echoed to stderr from the echo level up, and a bounded
// in-memory capture that tests read.
//   engine::log("Host: content from %s", dir);     information, always echoed
//   engine::logDebug("tovan position %f", y);      development traces: echoed only with
//                                                  Log::setLevel(LogLevel::Debug) (--verbose)
//   engine::logError("Content error: ...");        faults of data or the system
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Error };

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));

class Log {
  public:
    // The capture keeps the newest lines only, so a trace written every frame of a long run
    // cannot fill the memory.
    static constexpr size_t kCaptureLimit = 10000;

    // Lines below this level are not echoed to stderr (Info unless set).
    static void setLevel(LogLevel echoFrom);
    static LogLevel level();
    // Silenced lines are still captured; only the echo to stderr stops.
    static void setSilent(bool silent);
    static bool silent();
    // Keeps every line written from now on, debug lines included, until stopCapture() (the
    // newest kCaptureLimit of them).
    static void startCapture();
    static void stopCapture();
    static std::vector<std::string> captured();
    // Lines the capture let go because it was full.
    static size_t droppedLines();
    static bool contains(const std::string& fragment);
    static void write(const std::string& line, LogLevel level = LogLevel::Info);
};

}  // namespace engine
