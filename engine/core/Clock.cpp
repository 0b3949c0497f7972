// System and manual clocks.
#include "engine/core/Clock.h"

#include <sys/time.h>

#include <atomic>
#include <cmath>

namespace engine {
namespace {
// Readings go through this process-wide pointer: the installed source answers, or the system clock
// when it is null.
std::atomic<ClockSource*> gSource{nullptr};
}

void Clock::timeOfDay(int64_t* seconds, int64_t* microseconds) {
    if (ClockSource* s = gSource.load()) {
        s->timeOfDay(seconds, microseconds);
        return;
    }
    systemTimeOfDay(seconds, microseconds);
}

void Clock::systemTimeOfDay(int64_t* seconds, int64_t* microseconds) {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    *seconds = tv.tv_sec;
    *microseconds = tv.tv_usec;
}

int64_t Clock::timeSeconds() {
    int64_t s = 0, us = 0;
    timeOfDay(&s, &us);
    return s;
}

void Clock::setSource(ClockSource* source) {
    gSource = source;
}

void ManualClock::timeOfDay(int64_t* seconds, int64_t* microseconds) {
    *seconds = micros_ / 1000000;
    *microseconds = micros_ % 1000000;
}

void ManualClock::set(int64_t seconds, int64_t microseconds) {
    micros_ = seconds * 1000000 + microseconds;
    // A remainder from earlier steps must not leak into the newly set time.
    carry_ = 0;
}

void ManualClock::advance(double seconds) {
    double exact = seconds * 1e6 + carry_;
    double whole = std::floor(exact);
    // Steps of 1/60 s add 16666, 16667 and 16667 microseconds, 50000 in three. Flooring keeps the
    // remainder from going negative even when stepping backwards.
    carry_ = exact - whole;
    micros_ += static_cast<int64_t>(whole);
}

}  // namespace engine
