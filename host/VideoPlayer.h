// The host's video player. The desktop has no films, so each video is a full-screen title card
// (its number and what it introduces) shown for a few seconds or until skipped; its end is
// reported through the end-of-video hook, called from a thread of the player's own as a phone's
// player would.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/Videos.h"

namespace host {

class VideoPlayer : public Videos {
  public:
    using Hook = std::function<void()>;
    static constexpr double kCardSeconds = 3.0;

    struct Description {
        std::string title;     // "Video 4"
        std::string subtitle;  // what it introduces
    };
    static Description describe(int video);

    // skipAll: every video ends as soon as it is asked for (the hook still runs on its own
    // thread).
    VideoPlayer(Hook hook, bool skipAll, double cardSeconds = kCardSeconds);
    ~VideoPlayer() override;
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // The host method "playVideo": shows the card now, or after the cards already waiting.
    void play(int video) override;
    // Host time passes (not the game's, which stands still while a video plays).
    void update(double dt) override;
    // A click or key: ends the card on screen; false when none is showing.
    bool skip() override;

    bool isShowing() const override { return !queue_.empty(); }
    int currentVideo() const { return queue_.empty() ? 0 : queue_.front(); }
    double elapsed() const { return elapsed_; }
    double cardSeconds() const { return cardSeconds_; }
    // Videos whose end has been reported, in order.
    const std::vector<int>& finished() const { return finished_; }
    // Waits until every hook thread started so far has returned.
    void joinHooks();
    void settle() override { joinHooks(); }

  private:
    void finish(int video);

    Hook hook_;
    bool skipAll_;
    double cardSeconds_;
    std::deque<int> queue_;  // front: the card on screen
    double elapsed_ = 0;
    std::vector<int> finished_;
    std::mutex threadsMutex_;
    std::vector<std::thread> threads_;
};

}  // namespace host
