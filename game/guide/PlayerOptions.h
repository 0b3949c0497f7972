// The player's options: volumes, the frame-name overlay, hints, and the assists (game speed, no
// hurt, a calm screen, a left-handed layout). Kept in the store beside the progress under keys
// of their own ("option.*"), which the state hash leaves out; a recording carries the store it
// started from, so a replay runs with the options that were in force. With every option at its
// default the game plays exactly as it always has.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class PlayerOptions {
  public:
    static constexpr int kSpeeds[] = {100, 85, 70};  // game speed, percent
    static constexpr int kVolumeStep = 10;           // percent per press

    int nMusicVolume = 100;    // percent, 0..100
    int nEffectsVolume = 100;  // percent, 0..100
    bool bShowNames = false;   // the frame-name overlay (the engine's, drawn by the host)
    bool bHints = true;        // first-time hints
    int nGameSpeed = 100;      // one of kSpeeds
    bool bNoHurt = false;      // a hurt or a miss costs no kill and no hit
    bool bCalmScreen = false;  // smaller screen shakes, softer flashes
    bool bLeftHanded = false;  // the buttons on the other side

    bool operator==(const PlayerOptions&) const = default;

    // The options in force (the defaults until load).
    static PlayerOptions& current();
    // Reads the options from the store: a value out of range is bad input, logged, and gives
    // that option's default (the file is left as it is).
    static void load();
    // Puts `options` in force, writes them to the store and tells the listener.
    static void apply(const PlayerOptions& options);
    // The host's part (volumes, the name overlay, the game speed), told at every apply.
    using Listener = std::function<void(const PlayerOptions&)>;
    static void setListener(Listener listener);
    // Whether the host draws the engine's frame-name overlay, which bShowNames shows and hides;
    // without, the options screen does not offer it. Not reset by a new launch.
    static void setNamesOverlayAvailable(bool bAvailable);
    static bool namesOverlayAvailable();
    // Back to the defaults (a new launch, tests); the listener stays.
    static void reset();

    // What the calm screen makes of a shake's reach and of a hit flash's opacity (1 and 255 with
    // the assist off: the shakes draw their random numbers either way).
    static float shakeScale();
    static uint8_t flashOpacity();
    // Where a thumb control laid out for the right hand stands across the window, in window
    // points: `fX` itself, or as far from the left edge as `fX` is from the right one with the
    // left-handed layout. Each control placed through it changes sides; nothing else moves.
    static float handedX(float fX);

    // The store keys of the options and of the hints seen: no part of the game's state.
    static bool isPlayerKey(const std::string& key);
    static constexpr const char* kKeyPrefix = "option.";
    static constexpr const char* kHintPrefix = "hint.";
};
