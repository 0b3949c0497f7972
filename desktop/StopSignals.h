// SIGINT and SIGTERM for a headless run: noted by a handler and read by the frame loop, which
// then stops between frames and tears down as at the end of a run (the window's event loop
// gets them from SDL as a request to quit).
#pragma once

namespace desktop {

class StopSignals {
  public:
    // Installs the handlers; the earlier ones come back with the object.
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The signal that arrived first since the handlers went in, 0 while none has.
    static int received();
};

}  // namespace desktop
