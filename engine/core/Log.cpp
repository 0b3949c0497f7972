// The log; safe to call from any thread.
#include "engine/core/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <deque>
#include <mutex>

namespace engine {
namespace {
// Formats printf-style messages and hands each line to the capture, to stderr or to both. The
// three log functions ask wanted() first, so a line with no taker costs no formatting; the rest
// pass through writeFormatted() to Log::write(), which checks the settings again under the mutex.
// The settings are atomics so that wanted() can read them without the lock, while the captured
// lines and the drop count need it held.
std::mutex& logMutex() {
    static std::mutex m;
    return m;
}
std::atomic<bool> gSilent{false};
std::atomic<LogLevel> gEchoFrom{LogLevel::Info};
std::atomic<bool> gCapturing{false};
size_t gDropped = 0;
std::deque<std::string>& captureLines() {
    static std::deque<std::string> lines;
    return lines;
}

bool wanted(LogLevel level) {
    // Capturing takes each level even when silent. Otherwise the default echo level Info turns
    // Debug lines away here.
    return gCapturing.load() || (!gSilent.load() && level >= gEchoFrom.load());
}

void writeFormatted(LogLevel level, const char* format, va_list args) {
    char stackBuf[512];
    va_list copy;
    // The first vsnprintf uses up args, so a second pass needs a copy made beforehand.
    va_copy(copy, args);
    int n = std::vsnprintf(stackBuf, sizeof stackBuf, format, args);
    std::string line;
    // n is the full length without the terminator, even if the text was cut: 511 characters fit
    // the buffer, 512 do not. A negative n, a formatting error, leaves the line empty, and it is
    // still written.
    if (n >= 0 && static_cast<size_t>(n) < sizeof stackBuf) {
        line.assign(stackBuf, static_cast<size_t>(n));
    } else if (n >= 0) {
        line.resize(static_cast<size_t>(n));
        std::vsnprintf(line.data(), line.size() + 1, format, copy);
    }
    va_end(copy);
    Log::write(line, level);
}
}  // namespace

// A macro because va_start must run in the variadic function itself. Its return leaves that
// function, whose last named parameter must be called format.
#define TOVAN_LOG_AT(level)                  \
    do {                                     \
        if (!wanted(level)) return;          \
        va_list args;                        \
        va_start(args, format);              \
        writeFormatted(level, format, args); \
        va_end(args);                        \
    } while (false)

void log(const char* format, ...) {
    TOVAN_LOG_AT(LogLevel::Info);
}
void logDebug(const char* format, ...) {
    TOVAN_LOG_AT(LogLevel::Debug);
}
void logError(const char* format, ...) {
    TOVAN_LOG_AT(LogLevel::Error);
}

void Log::write(const std::string& line, LogLevel level) {
    std::lock_guard<std::mutex> lock(logMutex());
    if (gCapturing.load()) {
        auto& lines = captureLines();
        // Equality is enough: lines are added one at a time under the lock, so the size cannot
        // jump past the limit.
        if (lines.size() == kCaptureLimit) {
            lines.pop_front();
            ++gDropped;
        }
        lines.push_back(line);
    }
    if (!gSilent.load() && level >= gEchoFrom.load()) std::fprintf(stderr, "%s\n", line.c_str());
}

void Log::setLevel(LogLevel echoFrom) {
    gEchoFrom = echoFrom;
}
LogLevel Log::level() {
    return gEchoFrom;
}

void Log::setSilent(bool silent) {
    gSilent = silent;
}
bool Log::silent() {
    return gSilent;
}

void Log::startCapture() {
    std::lock_guard<std::mutex> lock(logMutex());
    gCapturing = true;
    captureLines().clear();
    gDropped = 0;
}

void Log::stopCapture() {
    std::lock_guard<std::mutex> lock(logMutex());
    gCapturing = false;
    captureLines().clear();
    gDropped = 0;
}

std::vector<std::string> Log::captured() {
    std::lock_guard<std::mutex> lock(logMutex());
    const auto& lines = captureLines();
    return {lines.begin(), lines.end()};
}

size_t Log::droppedLines() {
    std::lock_guard<std::mutex> lock(logMutex());
    return gDropped;
}

bool Log::contains(const std::string& fragment) {
    std::lock_guard<std::mutex> lock(logMutex());
    for (const auto& l : captureLines())
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace engine
