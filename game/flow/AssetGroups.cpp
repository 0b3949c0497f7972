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

// The full-screen and layer pictures each scene draws as loose files, in the order it opens
// them: the map's sky, map, boss-window shade and sound buttons; a runner's sky, tint, parallax
// layers, ground and particle picture; a boss's background and ground. A stage may list a picture
// of group 0 (the map's sky): group 0 is never released, and a stage's release leaves group 0's
// pictures.
const std::array<std::vector<std::string>, AssetGroups::kCodeCount> kLoosePictures = {{
    {"sky.png", "house_tower_written.png", "black-pause.png", "sound on.png", "sound off.png"},
    {"sky.png", "night.png", "trees_back.png", "slide ground.png", "ground.png", "fog2.png",
     "leaf.png"},
    {"sky2.png", "night.png", "ice_back_layer.png", "slide ground2.png", "ground.png", "fog2.png",
     "ice-sprite.png"},
    {"sky2.png", "yellow.png", "ground.png", "fog2.png", "clouds-sprite.png"},
    {"sky_dark_sun.png", "backlayer.png", "slide ground3.png", "ground_layer.png",
     "sand_ground_layer.png", "dark-sun-sprite.png"},
    {"sky.png", "night.png", "wave1.png", "wave3.png", "wave2.png", "black sea terrain.png",
     "ground.png", "fire.png"},
    {"background_forest.png", "ground1.png"},
    {"background-icedragon.png", "ground1.png"},
    {"sky2.png"},
    {"back-stage.png", "ground_layer.png", "slide ground3.png"},
    {"sky.png", "ground1.png", "black sea terrain.png", "static-wave.png", "wave-dragon1.png",
     "wave-dragon2.png"},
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
