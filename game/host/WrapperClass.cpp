// The video bridge and the hand-over of the end of a video to the game thread.
#include "game/host/WrapperClass.h"

#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "game/host/AdsManager.h"

namespace {
// Game thread only, like the requests and the resume.
bool bVideoPlaying = false;
bool bResumeSoundAtEnd = false;
}  // namespace

WrapperClass* WrapperClass::getShared() {
    static WrapperClass* shared = [] {
        auto* w = new WrapperClass();  // one reference kept for the process
        w->init();
        return w;
    }();
    return shared;
}

void WrapperClass::playVideoForAndroid(int n) {
    if (!AdsManager::playVideo(n)) {
        engine::log("Host: no video player; video %d skipped", n);
        return;
    }
    bVideoPlaying = true;
    engine::Director& director = engine::Director::instance();
    if (!director.isPaused()) director.pause();
    engine::AudioEngine::instance().pauseMusic();
}

void WrapperClass::videoDidEnd() {
    // The host's thread must not touch the loop or the mixer: the game thread does it.
    engine::Director::instance().runOnGameThread(&WrapperClass::resumeAfterVideo);
}

bool WrapperClass::isVideoPlaying() {
    return bVideoPlaying;
}

void WrapperClass::forgetVideo() {
    bVideoPlaying = false;
    bResumeSoundAtEnd = false;
}

void WrapperClass::resumeSoundAtVideoEnd() {
    bResumeSoundAtEnd = true;
}

void WrapperClass::resumeAfterVideo() {
    bVideoPlaying = false;
    engine::Director& director = engine::Director::instance();
    if (director.isPaused()) director.resume();
    engine::AudioEngine::instance().resumeMusic();
    // Ended in the background, the video leaves the suspension to the return to the foreground.
    if (bResumeSoundAtEnd) engine::AudioEngine::instance().resumeSuspended();
    bResumeSoundAtEnd = false;
}
