// An audio engine for headless tests: it lists every call in order and keeps a small model of
// what would be playing, so a test can ask which music and effects are on.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"

namespace engine {

class RecordingAudioEngine : public AudioEngine {
  public:
    // One call as the game made it. name is the method's name ("playEffect", "stopAllEffects"
    // ...); fields a method does not take keep their defaults. id is the id returned by
    // playEffect or the one handed to pauseEffect, resumeEffect, stopEffect.
    struct Call {
        std::string name;
        std::string path;
        bool loop = false;
        float pitch = 1.0f;
        float pan = 0.0f;
        float gain = 1.0f;
        unsigned id = 0;
    };

    enum class EffectState { Unknown, Playing, Paused, Stopped };

    const std::vector<Call>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    // How many calls of that method were made (on that path, when one is given).
    int countCalls(const std::string& name, const std::string& path = "") const;

    // When on, a sound or track that does not exist under the search root is a content error
    // and plays nothing (id 0), as with the real mixer.
    void setCheckFiles(bool check) { checkFiles_ = check; }

    const std::string& currentMusic() const { return musicPath_; }
    bool isMusicPaused() const { return musicState_ == MusicState::Paused; }
    bool isMusicLooping() const { return musicLoop_; }
    // The state the game's calls gave the effect; a suspension does not change it.
    EffectState effectState(unsigned id) const;
    // Heard now: playing, not paused and not suspended.
    bool isEffectAudible(unsigned id) const;
    bool isEffectLooping(unsigned id) const;
    // Ids of the effects currently playing (paused ones included), oldest first.
    std::vector<unsigned> playingEffects() const;
    // A recorder cannot know how long a sound lasts: a one-shot effect plays until it is
    // stopped or the test says it has finished.
    void finishEffect(unsigned id);

    void preloadMusic(const std::string& path) override;
    void playMusic(const std::string& path, bool loop = true) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    // Heard: playing, not paused and not suspended.
    bool isMusicPlaying() const override {
        return musicState_ == MusicState::Playing && !suspended_;
    }

    unsigned playEffect(const std::string& path, bool loop = false, float pitch = 1.0f,
                        float pan = 0.0f, float gain = 1.0f) override;
    void pauseEffect(unsigned id) override;
    void resumeEffect(unsigned id) override;
    void stopEffect(unsigned id) override;
    bool isEffectPlaying(unsigned id) const override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;
    void preloadEffect(const std::string& path) override;
    void unloadEffect(const std::string& path) override;
    void suspend() override;
    void resumeSuspended() override;
    bool isSuspended() const override { return suspended_; }

  private:
    enum class MusicState { Stopped, Playing, Paused };
    struct Effect {
        std::string path;
        bool loop = false;
        EffectState state = EffectState::Playing;
    };

    void record(const std::string& name, const std::string& path = "", unsigned id = 0);
    bool exists(const std::string& kind, const std::string& path) const;
    Effect* find(unsigned id);

    std::vector<Call> calls_;
    bool checkFiles_ = false;
    std::string musicPath_;
    MusicState musicState_ = MusicState::Stopped;
    bool musicLoop_ = false;
    // Ordered by id, so "oldest first" comes for free; finished effects are kept as Stopped.
    std::map<unsigned, Effect> effects_;
    unsigned nextId_ = 1;
    bool suspended_ = false;
};

}  // namespace engine
