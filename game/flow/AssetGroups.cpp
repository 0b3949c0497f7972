// The asset group table, one row per routing code.
#include "game/flow/AssetGroups.h"

#include <array>

namespace {
const std::array<std::vector<std::string>, AssetGroups::kCodeCount> kGroups = {{
    {"menu_assets", "Tovan_anim", "Grum_anim", "Grum_anim1", "game_assets"},
    {"level_one_assets", "Monster_anim"},
    {"level_two_assets", "level_two_monster", "level_two_monster1"},
    {"level_three_assets", "level_three_monster", "level_three_monster1"},
    {"level_four_assets", "level_four_monster", "level_four_monster1"},
    {"level_five_assets", "level_five_assets1", "level_five_assets2", "Monster_anim"},
    {"level_one_monster", "level_one_monster1"},
    {"level_two_dragon", "level_two_dragon1"},
    {"level_three_dragon", "level_three_assets"},
    {"level_four_dragon"},
    {"level_five_monster1", "level_five_monster2", "level_five_monster3", "level_five_monster4"},
}};

// The world map's sky, map and boss-window shade: full-screen pictures drawn as loose files.
const std::array<std::vector<std::string>, AssetGroups::kCodeCount> kLoosePictures = {{
    {"sky.png", "house_tower_written.png", "black-pause.png"},
}};
}  // namespace

const std::vector<std::string>& AssetGroups::stems(int code) {
    static const std::vector<std::string> kNone;
    if (code < 0 || code >= kCodeCount) return kNone;
    return kGroups[static_cast<size_t>(code)];
}

const std::vector<std::string>& AssetGroups::loosePictures(int code) {
    static const std::vector<std::string> kNone;
    if (code < 0 || code >= kCodeCount) return kNone;
    return kLoosePictures[static_cast<size_t>(code)];
}
