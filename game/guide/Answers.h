// The game's answers to what a player does: a banner over a won stage or a beaten boss, a note
// over a world the map does not open yet. Each is a decoration the game's rules never read.
#pragma once

#include <string>

#include "engine/core/Geometry.h"
#include "engine/scene/Node.h"
#include "engine/text/Label.h"
#include "game/guide/Decoration.h"

class Answers {
  public:
    static constexpr const char* kStageClear = "Clear!";
    static constexpr const char* kBossBeaten = "Boss beaten!";
    // Above the pause overlay's dim, below nothing a player could press.
    static constexpr int kZOrder = 160;
    // The name of a decoration made here, to find it again.
    static constexpr const char* kBannerName = "answer banner";
    static constexpr const char* kNoteName = "answer note";

    // A big word that pops in over the middle of `stage` and stays until the stage goes.
    static Decoration* showBanner(engine::Node* stage, const std::string& text);
    // A few words centred at `at` (in `parent`'s space) that fade after a while; a note shown
    // before on the same parent goes at once.
    static Decoration* showNote(engine::Node* parent, const std::string& text, engine::Vec2 at);
    // What opens world 2..5 on the map ("" for any other world).
    static std::string lockedWorldText(int nWorld);

    // A label in the game's font with a dark shadow behind it, centred at (0, 0) of `parent`.
    static engine::Label* addShadowedLabel(engine::Node* parent, const std::string& text,
                                           float fFontSize, engine::Color3B colour);
    // The text a decoration made here shows ("" when it holds none).
    static std::string textOf(const engine::Node* pDecoration);
};
