// The clock seam: the time of day and the time in seconds the game reads (and seeds its random
// generator from). Tests and the headless mode install a manual clock.
#pragma once

#include <cstdint>

namespace engine {

class ClockSource {
  public:
    virtual ~ClockSource() = default;
    virtual void timeOfDay(int64_t* seconds, int64_t* microseconds) = 0;
};

class Clock {
  public:
    // Seconds and microseconds since the epoch, like gettimeofday.
    static void timeOfDay(int64_t* seconds, int64_t* microseconds);
    // Whole seconds since the epoch, like time(nullptr).
    static int64_t timeSeconds();
    // nullptr restores the system clock. The source is not owned.
    static void setSource(ClockSource* source);
    // The system clock's reading, whatever source is installed.
    static void systemTimeOfDay(int64_t* seconds, int64_t* microseconds);
};

// A clock that moves only when told to.
class ManualClock : public ClockSource {
  public:
    explicit ManualClock(int64_t seconds = 1700000000, int64_t microseconds = 0)
        : micros_(seconds * 1000000 + microseconds) {}
    void timeOfDay(int64_t* seconds, int64_t* microseconds) override;
    void set(int64_t seconds, int64_t microseconds);
    void advance(double seconds);

  private:
    int64_t micros_;
    double carry_ = 0;  // sub-microsecond remainder, so 1/60 s steps do not drift
};

}  // namespace engine
