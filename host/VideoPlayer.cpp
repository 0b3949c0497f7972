// Title-card timing and the end-of-video reports.
#include "host/VideoPlayer.h"

#include "engine/core/Cores.h"
#include "engine/core/Log.h"

namespace host {

VideoPlayer::Description VideoPlayer::describe(int video) {
    static const char* const kWorlds[] = {"the forest", "the ice world", "the cloud world",
                                          "the dark-sun world", "the sea"};
    Description d{"Video " + std::to_string(video), ""};
    if (video == 1)
        d.subtitle = "Intro: Tovan sets out across the five worlds";
    else if (video == 2)
        d.subtitle = "The ending: the sea serpent is beaten";
    else if (video == 3)
        d.subtitle = "World 1: the forest run begins";
    else if (video >= 4 && video <= 8)
        d.subtitle = "The boss of world " + std::to_string(video - 3) + ", " + kWorlds[video - 4];
    else
        d.subtitle = "An unknown video";
    return d;
}

VideoPlayer::VideoPlayer(Hook hook, bool skipAll, double cardSeconds)
    : hook_(std::move(hook)), skipAll_(skipAll), cardSeconds_(cardSeconds) {}

VideoPlayer::~VideoPlayer() {
    joinHooks();
}

void VideoPlayer::play(int video) {
    engine::log("Host: video %d on screen: %s", video, describe(video).subtitle.c_str());
    if (skipAll_) {
        finish(video);
        return;
    }
    if (queue_.empty()) elapsed_ = 0;
    queue_.push_back(video);
}

void VideoPlayer::update(double dt) {
    if (queue_.empty()) return;
    elapsed_ += dt;
    // One card per update at most: the next one starts its own few seconds afresh.
    if (elapsed_ + 1e-9 >= cardSeconds_) {
        const int video = queue_.front();
        queue_.pop_front();
        elapsed_ = 0;
        finish(video);
    }
}

bool VideoPlayer::skip() {
    if (queue_.empty()) return false;
    const int video = queue_.front();
    queue_.pop_front();
    elapsed_ = 0;
    engine::log("Host: video %d skipped", video);
    finish(video);
    return true;
}

void VideoPlayer::finish(int video) {
    finished_.push_back(video);
    if (!hook_) return;
    // A build without threads reports on the game's thread, at once: the hook only queues a
    // task for the next frame, as it does from a thread of its own.
    if (!engine::threadsAvailable()) {
        hook_();
        return;
    }
    // Earlier hooks have long returned (each only queues a task); joining them here keeps one
    // thread per video from piling up over a long session.
    joinHooks();
    std::lock_guard<std::mutex> lock(threadsMutex_);
    threads_.emplace_back(hook_);
}

void VideoPlayer::joinHooks() {
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(threadsMutex_);
        threads.swap(threads_);
    }
    for (auto& t : threads)
        t.join();
}

}  // namespace host
