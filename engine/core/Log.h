// Debug log: printf-style lines to stderr, with a silence switch and a capture that tests read.
#pragma once

#include <string>
#include <vector>

namespace engine {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

class Log {
  public:
    // Silenced lines are still captured; only the echo to stderr stops.
    static void setSilent(bool silent);
    static bool silent();
    // Keeps every line written from now on until stopCapture().
    static void startCapture();
    static void stopCapture();
    static std::vector<std::string> captured();
    static bool contains(const std::string& fragment);
    static void write(const std::string& line);
};

}  // namespace engine
