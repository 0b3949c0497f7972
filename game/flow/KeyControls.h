// What the player's keys and gamepad buttons do on the screen shown. The host reads each key as
// one of these actions and asks the screen where the action acts; the screen answers with the
// input a player of the touch screen would give there: a tap on one of its own controls, a swipe,
// a finger held down and moved, or a tilt. The host makes that input, so keys change none of the
// game's rules, and a recording of a keys player's run holds the touches and tilts they became.
// The one thing an action does by itself is move the highlight among a screen's choices.
#pragma once

#include "engine/core/Geometry.h"

namespace engine {
class Node;
}

enum class KeyAction : int {
    Left,
    Right,
    Up,
    Down,
    Confirm,  // the highlighted choice; jump on the runners
    Action,   // punch, hit the dragon, fire, throw
    Combo,
    Grum,
    Pause,  // pause, and on the overlay resume
    Menu,
    Restart,
    Sound,
    Boss,  // the map's boss window
    Lane1,
    Lane2,
    Lane3,
    Options,  // the options screen, where its button is (the map, the pause overlay)
};
inline constexpr int kKeyActionCount = 17;

// Where one action acts, in window points (origin bottom left).
struct KeyTarget {
    enum class Kind {
        None,       // nothing to do here now
        Tap,        // a finger down and up at point
        DoubleTap,  // two taps at point in quick succession
        Swipe,      // down at point, nMoves moves to point + move, up there
        Hold,       // down at point while the key is held, moving by move a second; up on release
        Tilt,       // readings of fTilt while the key is held
        Highlight,  // the screen moved its highlight; no input
    };
    Kind kind = Kind::None;
    engine::Vec2 point;
    engine::Vec2 move;
    int nMoves = 2;
    double fTilt = 0;

    static KeyTarget tap(engine::Vec2 p) { return {Kind::Tap, p, {}, 0, 0}; }
    // A tap on the middle of a control; nothing when there is no control or it is hidden or
    // switched off (a menu item).
    static KeyTarget tapOn(const engine::Node* control);
    static KeyTarget doubleTap(engine::Vec2 p) { return {Kind::DoubleTap, p, {}, 0, 0}; }
    static KeyTarget swipe(engine::Vec2 from, engine::Vec2 to, int nMoves = 2) {
        return {Kind::Swipe, from, to - from, nMoves, 0};
    }
    static KeyTarget hold(engine::Vec2 from, engine::Vec2 perSecond) {
        return {Kind::Hold, from, perSecond, 0, 0};
    }
    static KeyTarget tilt(double x) { return {Kind::Tilt, {}, {}, 0, x}; }
    static KeyTarget highlight() { return {Kind::Highlight, {}, {}, 0, 0}; }
};

// A screen that keys can play: the world map and every stage.
class KeyControls {
  public:
    virtual ~KeyControls() = default;
    // Where `action` acts on this screen now, asked once per press; moves the highlight when
    // that is what the action does here.
    virtual KeyTarget keyTarget(KeyAction action) = 0;

    // The screen of the running scene; nullptr between scenes and during a scene change. A
    // screen shown over it (the options) takes the keys while it is there.
    static KeyControls* onScreen();
    static void setOver(KeyControls* pScreen);
    // The middle of a node, in window points.
    static engine::Vec2 centreOf(const engine::Node& node);
};
