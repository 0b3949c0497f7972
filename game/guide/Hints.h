// First-time hints: the first time a player meets a control, a hand (or a key, or a pad button,
// in the terms of the input the player used last) shows over it with a few words, and goes as
// soon as the player does it. What has been done is kept in the store ("hint.*" keys, which the
// state hash leaves out). Hints are decorations: they take no touch and pause nothing. They
// show only where the host allows them (a player's run), never in tests or for the bot unless
// asked, and only while the player's hints option is on.
#pragma once

#include <string>

#include "engine/core/Geometry.h"
#include "engine/scene/Node.h"

class Decoration;

class Hints {
  public:
    enum class Hint {
        Jump,
        Punch,
        Combo,
        Grum,
        ForestBoss,
        IceBoss,
        CloudAim,
        CloudFire,
        DarkSunBoss,
        SeaTilt,
        SeaAnchor,
        Count
    };
    // What the player last played with; the host tells.
    enum class Input { Touch, Keys, Pad };
    // The gestures a key or pad button can stand for, by which a hint names it.
    enum class Control { Jump, Punch, TiltLeft, TiltRight, Count };
    // How the hand moves over the control.
    enum class Motion { Tap, DoubleTap, SwipeUp, DragUpDown, Tilt };

    // Under the pause overlay (z 151), over everything of the stage.
    static constexpr int kZOrder = 149;

    // The host's part: whether hints may show at all, the input last used and the names of its
    // keys or buttons. None of these is reset by a new launch.
    static void setAllowed(bool bAllowed);
    static bool isAllowed();
    static void setInput(Input input);
    static Input input();
    static void setControlName(Input input, Control control, const std::string& name);
    static void resetHost();

    // Whether the hint would show now: allowed, the option on, not yet done.
    static bool wanted(Hint hint);
    static bool isDone(Hint hint);
    // Shows the hint on `stage` with the hand's fingertip (or the key) at `at` (stage points);
    // the hand points down at a control low on the screen. Nothing when the hint is not wanted
    // or already showing there.
    static Decoration* show(engine::Node* stage, Hint hint, engine::Vec2 at);
    // The same with the fingertip on the middle of a button of the stage.
    static Decoration* showOver(engine::Node* stage, Hint hint, const engine::Node* button);
    // The player did it: the hint goes from the running scene and is kept as done (only where
    // hints are allowed, so the bot and the tests never write it).
    static void done(Hint hint);
    // Every hint to be shown again.
    static void resetDone();
    // The hint showing on `stage`, or nullptr.
    static Decoration* showing(const engine::Node* stage, Hint hint);

    // The words of a hint for an input, the key names filled in.
    static std::string text(Hint hint, Input input);
    static const char* storeKey(Hint hint);
};
