// The fixture itself: each test starts from the same clean state.
#include "tests/game/support/GameFixture.h"

#include "engine/content/SpriteFrameCache.h"
#include "engine/content/TextureCache.h"
#include "game/app/Globals.h"

using game_testing::GameFixture;

// Checks what GameFixture promises its tests: empty caches, store and recordings at the start, a
// group load that fills the caches at once, and a store kept in the test's own directory.
class GameFixtureTest : public GameFixture {};

TEST_F(GameFixtureTest, StartsWithEmptyCachesStoreAndRecordings) {
    EXPECT_EQ(engine::TextureCache::instance().textureCount(), 0u);
    EXPECT_EQ(engine::SpriteFrameCache::instance().frameCount(), 0u);
    // The fallback -7 comes back only if the key is missing or holds -7 itself, so a stored level
    // would show.
    EXPECT_EQ(store().getInteger("curLevel", -7), -7);
    EXPECT_TRUE(audio().calls().empty());
    EXPECT_TRUE(host().calls().empty());
    EXPECT_EQ(nStageNum, 1);
    EXPECT_TRUE(bSoundStatus);
}

TEST_F(GameFixtureTest, LoadGroupRegistersTheWorldMapFrames) {
    loadGroup(0);
    // Five atlases and the map's five loose pictures.
    EXPECT_EQ(engine::TextureCache::instance().textureCount(), 10u);
    EXPECT_NE(engine::TextureCache::instance().getTextureForKey("sky.png"), nullptr);
    EXPECT_NE(engine::SpriteFrameCache::instance().findSpriteFrame("pawn.png"), nullptr);
    EXPECT_NE(engine::SpriteFrameCache::instance().findSpriteFrame("run01.png"), nullptr);
}

TEST_F(GameFixtureTest, StoreLivesInItsOwnTemporaryDirectory) {
    store().setInteger("curLevel", 3);
    // Searching backwards from position 0 can match only at the start, so 0 means the path begins
    // with the directory.
    EXPECT_EQ(store().filePath().rfind(storeDirectory(), 0), 0u);
}
