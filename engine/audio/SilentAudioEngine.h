// An audio engine that plays nothing: the default before the host installs one, and the
// stand-in wherever sound is not wanted.
#pragma once

#include "engine/audio/AudioEngine.h"

namespace engine {

// Does nothing with each audio request, and answers queries as an engine would on which no sound
// ever starts. Its one piece of state is the suspended flag, kept so that callers that suspend,
// resume and ask still get consistent answers.
class SilentAudioEngine : public AudioEngine {
  public:
    void preloadMusic(const std::string&) override {}
    void playMusic(const std::string&, bool = true) override {}
    void stopMusic() override {}
    void pauseMusic() override {}
    void resumeMusic() override {}
    bool isMusicPlaying() const override { return false; }

    // 0 is the id that means no effect was started, the same answer SdlAudioEngine gives without a
    // device, so callers need no special case.
    unsigned playEffect(const std::string&, bool = false, float = 1.0f, float = 0.0f,
                        float = 1.0f) override {
        return 0;
    }
    void pauseEffect(unsigned) override {}
    void resumeEffect(unsigned) override {}
    void stopEffect(unsigned) override {}
    bool isEffectPlaying(unsigned) const override { return false; }
    void pauseAllEffects() override {}
    void resumeAllEffects() override {}
    void stopAllEffects() override {}
    void preloadEffect(const std::string&) override {}
    void unloadEffect(const std::string&) override {}
    void suspend() override { suspended_ = true; }
    void resumeSuspended() override { suspended_ = false; }
    bool isSuspended() const override { return suspended_; }

  private:
    bool suspended_ = false;
};

}  // namespace engine
