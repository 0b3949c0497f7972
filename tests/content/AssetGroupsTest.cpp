// The atlases of the manifest follow the loading scene's asset groups, and every frame is in an
// atlas that is loaded wherever the game shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "content/Manifest.h"
#include "tests/content/PackFiles.h"

namespace {

using content::Manifest;

// Loaded on the first call and then shared read-only by the tests, so the manifest is read once
// per process.
const Manifest& manifest() {
    static const Manifest m = Manifest::load(content_test::manifestPath());
    return m;
}

// The asset groups the loading scene requests, by routing code.
const std::map<int, std::vector<std::string>>& loadingTable() {
    // An atlas may stand under several codes: Monster_anim is in 1 and 5, level_three_assets in 3
    // and 8.
    static const std::map<int, std::vector<std::string>> table = {
        {0, {"menu_assets", "Tovan_anim", "Grum_anim", "Grum_anim1", "game_assets"}},
        {1, {"level_one_assets", "Monster_anim"}},
        {2, {"level_two_assets", "level_two_monster", "level_two_monster1"}},
        {3, {"level_three_assets", "level_three_monster", "level_three_monster1"}},
        {4, {"level_four_assets", "level_four_monster", "level_four_monster1"}},
        {5, {"level_five_assets", "level_five_assets1", "level_five_assets2", "Monster_anim"}},
        {6, {"level_one_monster", "level_one_monster1"}},
        {7, {"level_two_dragon", "level_two_dragon1"}},
        {8, {"level_three_dragon", "level_three_assets"}},
        {9, {"level_four_dragon"}},
        {10,
         {"level_five_monster1", "level_five_monster2", "level_five_monster3",
          "level_five_monster4"}},
    };
    return table;
}

TEST(AssetGroups, EveryAtlasOfTheLoadingTableIsInTheManifestWithExactlyItsGroups) {
    // The table is turned round, from group to atlases into atlas to groups, so that it compares
    // directly with the manifest's entries; level_three_assets, for instance, expects {3, 8}.
    std::map<std::string, std::set<int>> expected;
    for (const auto& [group, atlases] : loadingTable())
        for (const std::string& a : atlases)
            expected[a].insert(group);
    std::map<std::string, std::set<int>> actual;
    // Sets make the order in which an entry lists its groups irrelevant.
    for (const content::AtlasEntry& a : manifest().atlases)
        actual[a.name] = std::set<int>(a.groups.begin(), a.groups.end());
    // Comparing whole maps fails in both directions: for an atlas missing from the manifest, for
    // one the table does not know, and for a group too many or too few.
    EXPECT_EQ(actual, expected);
}

// For each stage a frame names in its uses, the groups loaded at that stage must share at least
// one with the frame's atlas. One is enough: an atlas in groups 1 and 5 passes wherever either is
// loaded.
TEST(AssetGroups, EveryFrameIsInAnAtlasLoadedWhereverTheFrameIsUsed) {
    for (const content::AtlasEntry& atlas : manifest().atlases) {
        for (const content::FrameEntry& frame : atlas.frames) {
            for (int stage : frame.uses) {
                std::vector<int> loaded = Manifest::groupsLoadedAt(stage);
                bool found = std::any_of(atlas.groups.begin(), atlas.groups.end(), [&](int g) {
                    return std::find(loaded.begin(), loaded.end(), g) != loaded.end();
                });
                EXPECT_TRUE(found)
                    << frame.name << " in " << atlas.name << " is not loaded at stage " << stage;
            }
        }
    }
}

TEST(AssetGroups, FramesThatOnlyOneStageUsesStayOutOfTheAlwaysLoadedGroup) {
    // Group 0 is never released; a frame of one stage there would cost memory everywhere.
    for (const content::AtlasEntry& atlas : manifest().atlases) {
        // Only atlases whose whole group list is {0} are examined; one that also belonged to
        // another group would be skipped, as menu_assets is by name.
        if (atlas.name == "menu_assets" || atlas.groups != std::vector<int>{0}) continue;
        // A frame with uses {3} fails and one with {1, 3} passes. A frame with no uses fails too,
        // since its count of 0 is not above 1.
        for (const content::FrameEntry& frame : atlas.frames)
            EXPECT_GT(frame.uses.size(), 1u) << frame.name << " in " << atlas.name;
    }
}

}  // namespace
