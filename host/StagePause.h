// The host's press of a stage's pause button, for a player who has left the window: a tap on
// the button, the same as the player's own, made only while a stage is being played.
#pragma once

namespace host {

class StagePause {
  public:
    // Finger id of the host's taps, apart from the mouse's, the screen's and the gestures'.
    static constexpr int kTouchId = 950;

    // True when the running scene is a stage, in play or paused.
    static bool isStageOnScreen();
    // True when the running scene is a stage in play: not paused, not cleared, its pause button
    // shown and enabled, and no scene change under way.
    static bool isStagePlaying();
    // Taps the running stage's pause button when isStagePlaying(); true when the stage is
    // paused afterwards.
    static bool pressPauseButton();
};

}  // namespace host
