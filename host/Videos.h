// The shell's video player as the host core sees it. A phone plays films; the desktop shows a
// title card for each. While one is on screen the player's input is the player's, not the
// game's, and the game's time stands still until the end is reported through the end-of-video
// hook.
#pragma once

namespace host {

class Videos {
  public:
    virtual ~Videos() = default;

    // The host method "playVideo": shows the video now, or after those already waiting.
    virtual void play(int video) = 0;
    // Host time passes (not the game's, which stands still while a video plays).
    virtual void update(double dt) = 0;
    // The player's skip: ends the video on screen; false when none is showing.
    virtual bool skip() = 0;
    virtual bool isShowing() const = 0;
    // Returns once every end reported so far has reached the game's task queue, so that a
    // repeatable run sees each end at the same frame. A player that reports on its own thread
    // waits for it here; one that reports at once has nothing to wait for.
    virtual void settle() {}
};

}  // namespace host
