// The video bridge: asks the host for a video and holds the game (loop and music) until the
// host reports the video's end through the end-of-video hook.
#pragma once

#include "engine/core/Ref.h"

class WrapperClass : public engine::Ref {
  public:
    // The shared instance, made on the first call and never destroyed.
    static WrapperClass* getShared();

    // Asks for video n and, when the host took it, pauses the game loop (unless already paused)
    // and the music, whatever bSoundStatus says. A host without a video player never reports
    // an end, so then nothing is paused and the game goes on. Game thread only.
    void playVideoForAndroid(int n);
    // From a video the host took until its end has been handed to the game thread.
    static bool isVideoPlaying();
    // A new launch waits for no video of an earlier one.
    static void forgetVideo();
    // Back from the background during a video: the sound's suspension is lifted at the video's
    // end, when the music comes back.
    static void resumeSoundAtVideoEnd();

    // The end of a video, from any thread: the resume is handed to the game thread, so it
    // takes effect at the start of the next frame.
    static void videoDidEnd();
    // The resume itself, on the game thread: the loop if paused, then the music.
    static void resumeAfterVideo();

    bool init() { return true; }
};
