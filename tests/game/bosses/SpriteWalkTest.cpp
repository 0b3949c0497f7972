// The walk over a sprite list that its visits change: every entry listed at the start is visited
// once in order unless it was taken off before its turn, entries added wait for the next walk,
// and the walk lets go of its references when it ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/bosses/SpriteWalk.h"
#include "tests/game/support/GameFixture.h"

namespace {

using SpriteList = SpriteWalk::SpriteList;

class SpriteWalkTest : public game_testing::GameFixture {
  protected:
    // Four sprites, listed in their numbers' order.
    void fill() {
        list.clear();
        for (int i = 0; i < 4; ++i)
            list.emplace_back(engine::Sprite::create());
        sprites.assign(list.begin(), list.end());
    }
    void erase(int n) {
        const engine::Sprite* pGone = sprites[static_cast<size_t>(n)].get();
        list.erase(std::find_if(list.begin(), list.end(),
                                [pGone](const auto& p) { return p.get() == pGone; }));
    }
    int indexOf(const engine::Sprite* pSprite) const {
        return static_cast<int>(
            std::find_if(sprites.begin(), sprites.end(),
                         [pSprite](const auto& p) { return p.get() == pSprite; }) -
            sprites.begin());
    }

    SpriteList list;
    SpriteList sprites;  // the four, by number, whatever happens to the list
    SpriteWalk walk;
};

TEST_F(SpriteWalkTest, VisitsEachEntryListedAtTheStartUnlessRemovedBeforeItsTurn) {
    const struct {
        const char* pName;
        int nAt;      // the visit (by sprite number) that changes the list
        int nRemove;  // the sprite it removes; -1: it adds a new one at the front
        std::vector<int> visited;
    } cases[] = {
        {"removes itself", 1, 1, {0, 1, 2, 3}},         {"removes the next", 1, 2, {0, 1, 3}},
        {"removes an earlier one", 2, 0, {0, 1, 2, 3}}, {"removes the last", 0, 3, {0, 1, 2}},
        {"adds one at the front", 1, -1, {0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        fill();
        std::vector<int> visited;
        const bool bStopped = walk.over(list, [&](engine::Sprite* p) {
            visited.push_back(indexOf(p));
            if (visited.back() == c.nAt) {
                if (c.nRemove >= 0)
                    erase(c.nRemove);
                else
                    list.emplace(list.begin(), engine::Sprite::create());
            }
            return false;
        });
        EXPECT_FALSE(bStopped) << c.pName;
        EXPECT_EQ(visited, c.visited) << c.pName;
    }
}

TEST_F(SpriteWalkTest, StopsAtTheFirstVisitThatSaysSoAndLetsGoOfItsCopy) {
    fill();
    std::vector<uint32_t> counts;
    for (const auto& p : sprites)
        counts.push_back(p->referenceCount());
    std::vector<int> visited;
    EXPECT_TRUE(walk.over(list, [&](engine::Sprite* p) {
        visited.push_back(indexOf(p));
        return visited.back() == 1;
    }));
    EXPECT_EQ(visited, (std::vector<int>{0, 1}));
    // The walk kept no reference.
    for (size_t i = 0; i < sprites.size(); ++i)
        EXPECT_EQ(sprites[i]->referenceCount(), counts[i]) << i;
    EXPECT_FALSE(walk.over(SpriteList{}, [](engine::Sprite*) { return true; }));
}

}  // namespace
