// Debug log implementation; safe to call from any thread.
#include "engine/core/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace engine {
namespace {
std::mutex& logMutex() {
    static std::mutex m;
    return m;
}
std::atomic<bool> gSilent{false};
bool gCapturing = false;
std::vector<std::string>& captureLines() {
    static std::vector<std::string> lines;
    return lines;
}
}  // namespace

void log(const char* format, ...) {
    char stackBuf[512];
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(stackBuf, sizeof stackBuf, format, args);
    va_end(args);
    std::string line;
    if (n >= 0 && static_cast<size_t>(n) < sizeof stackBuf) {
        line.assign(stackBuf, static_cast<size_t>(n));
    } else if (n >= 0) {
        line.resize(static_cast<size_t>(n));
        std::vsnprintf(line.data(), line.size() + 1, format, copy);
    }
    va_end(copy);
    Log::write(line);
}

void Log::write(const std::string& line) {
    std::lock_guard<std::mutex> lock(logMutex());
    if (gCapturing) captureLines().push_back(line);
    if (!gSilent.load()) std::fprintf(stderr, "%s\n", line.c_str());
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
}

void Log::stopCapture() {
    std::lock_guard<std::mutex> lock(logMutex());
    gCapturing = false;
    captureLines().clear();
}

std::vector<std::string> Log::captured() {
    std::lock_guard<std::mutex> lock(logMutex());
    return captureLines();
}

bool Log::contains(const std::string& fragment) {
    std::lock_guard<std::mutex> lock(logMutex());
    for (const auto& l : captureLines())
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace engine
