// Title cards: how long they stay, skipping, cards waiting their turn, and the end reported
// from a thread other than the caller's.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "host/VideoPlayer.h"

namespace {

using host::VideoPlayer;

// Not exact in binary, so a card's elapsed time gathers small rounding errors; the end must still
// fall in frame 180.
constexpr double kFrame = 1.0 / 60.0;

// Counts the hook's calls and remembers the threads they came on.
struct HookRecord {
    // Guards threads, because the hook adds to it from a thread other than the test's.
    std::mutex mutex;
    std::vector<std::thread::id> threads;
    // The hook holds a pointer to this record, so the record must outlive the player. The tests
    // declare it first, which destroys it last.
    VideoPlayer::Hook hook() {
        return [this] {
            std::lock_guard<std::mutex> lock(mutex);
            threads.push_back(std::this_thread::get_id());
        };
    }
    size_t calls() {
        std::lock_guard<std::mutex> lock(mutex);
        return threads.size();
    }
};

// Counts from 1 and looks after each update, so the result is the frame in which the card went
// away, or -1 if it is still up after limit frames.
int framesUntilEnd(VideoPlayer& player, int limit) {
    for (int frames = 1; frames <= limit; ++frames) {
        player.update(kFrame);
        if (!player.isShowing()) return frames;
    }
    return -1;
}

TEST(VideoPlayer, ACardStaysItsFewSecondsAndItsEndComesFromAnotherThread) {
    HookRecord record;
    VideoPlayer player(record.hook(), false);
    player.play(1);
    EXPECT_TRUE(player.isShowing());
    EXPECT_EQ(player.currentVideo(), 1);
    // Three seconds at 60 frames a second: the end in frame 180, not one frame before.
    EXPECT_EQ(framesUntilEnd(player, 1000), 180);
    // Waits for the hook's thread. Without this the count could still be 0, and reading threads
    // without the lock below would be a race.
    player.joinHooks();
    ASSERT_EQ(record.calls(), 1u);
    EXPECT_NE(record.threads[0], std::this_thread::get_id());
    EXPECT_EQ(player.finished(), std::vector<int>{1});
}

TEST(VideoPlayer, ASkipEndsTheCardAtOnce) {
    HookRecord record;
    VideoPlayer player(record.hook(), false);
    EXPECT_FALSE(player.skip());  // nothing on screen
    player.play(4);
    player.update(1.0);
    EXPECT_TRUE(player.skip());
    EXPECT_FALSE(player.isShowing());
    EXPECT_FALSE(player.skip());
    player.joinHooks();
    // Three calls to skip, but only the one that ended a card leads to a hook call.
    EXPECT_EQ(record.calls(), 1u);
    EXPECT_EQ(player.finished(), std::vector<int>{4});
}

TEST(VideoPlayer, CardsAskedForTogetherPlayOneAfterAnotherEachForItsFullTime) {
    HookRecord record;
    VideoPlayer player(record.hook(), false);
    player.play(3);
    player.update(2.0);
    player.play(5);  // while 3 is on screen
    EXPECT_EQ(player.currentVideo(), 3);
    // Brings card 3 to its full 2 + 1 = 3 seconds, so card 5 takes over within this same update.
    player.update(1.0);
    EXPECT_EQ(player.currentVideo(), 5);
    // The waiting card starts from zero; time spent behind card 3 does not count, so it again
    // needs 180 frames.
    EXPECT_EQ(player.elapsed(), 0);
    EXPECT_EQ(framesUntilEnd(player, 1000), 180);
    player.joinHooks();
    EXPECT_EQ(player.finished(), (std::vector<int>{3, 5}));
    EXPECT_EQ(record.calls(), 2u);
}

TEST(VideoPlayer, WithVideosSkippedEachEndsWhenAskedForStillFromAnotherThread) {
    HookRecord record;
    VideoPlayer player(record.hook(), true);
    player.play(1);
    // With videos skipped, play never puts the card up, so no update is needed for the end to be
    // reported.
    EXPECT_FALSE(player.isShowing());
    player.joinHooks();
    ASSERT_EQ(record.calls(), 1u);
    EXPECT_NE(record.threads[0], std::this_thread::get_id());
}

TEST(VideoPlayer, EveryVideoOfTheGameSaysWhatItIntroduces) {
    // Videos 4 to 8 are the bosses, with the world being the number less 3: video 8 is world 5.
    // The numbers 0 and 9 lie just outside the known range and still get a title with their
    // number.
    const struct {
        int video;
        const char* subtitle;
    } cases[] = {
        {1, "Intro: Tovan sets out across the five worlds"},
        {2, "The ending: the sea serpent is beaten"},
        {3, "World 1: the forest run begins"},
        {4, "The boss of world 1, the forest"},
        {5, "The boss of world 2, the ice world"},
        {6, "The boss of world 3, the cloud world"},
        {7, "The boss of world 4, the dark-sun world"},
        {8, "The boss of world 5, the sea"},
        {9, "An unknown video"},
        {0, "An unknown video"},
    };
    for (const auto& c : cases) {
        const VideoPlayer::Description d = VideoPlayer::describe(c.video);
        EXPECT_EQ(d.title, "Video " + std::to_string(c.video));
        EXPECT_EQ(d.subtitle, c.subtitle);
    }
}

}  // namespace
