// Signal handlers that only note the signal.
#include "desktop/StopSignals.h"

#include <signal.h>

namespace desktop {

namespace {
// Keeps the first SIGINT or SIGTERM in a flag that the frame loop polls through received(). The
// constructor clears it before installing the handler, so a signal noted by an earlier object does
// not count.
volatile sig_atomic_t gReceived = 0;
struct sigaction gOldInterrupt, gOldTerminate;

void note(int signal) {
    if (gReceived == 0) gReceived = signal;
}
}  // namespace

StopSignals::StopSignals() {
    gReceived = 0;
    struct sigaction action {};
    action.sa_handler = note;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &gOldInterrupt);
    sigaction(SIGTERM, &action, &gOldTerminate);
}

StopSignals::~StopSignals() {
    sigaction(SIGINT, &gOldInterrupt, nullptr);
    sigaction(SIGTERM, &gOldTerminate, nullptr);
}

int StopSignals::received() {
    return gReceived;
}

}  // namespace desktop
