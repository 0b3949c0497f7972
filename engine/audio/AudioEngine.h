// The audio interface the game talks to (music and sound effects) and the process-wide instance.
// Backends: SdlAudioEngine (the real mixer), RecordingAudioEngine (tests), SilentAudioEngine.
#pragma once

#include <memory>
#include <string>

namespace engine {

// All calls are made on the game-loop thread. Paths are relative to the search root unless
// absolute. Effect ids are never 0; 0 means "nothing was played" and is accepted (and ignored)
// by every call that takes an id, as is an id whose sound has finished.
class AudioEngine {
  public:
    virtual ~AudioEngine() = default;

    // The engine the game uses; a silent one until the host installs another.
    static AudioEngine& instance();
    // Replaces the process-wide engine; nullptr puts the silent one back.
    static void setInstance(std::unique_ptr<AudioEngine> engine);

    void setSearchRoot(const std::string& directory) { searchRoot_ = directory; }
    const std::string& searchRoot() const { return searchRoot_; }
    std::string resolvePath(const std::string& path) const;

    // Music: one track at a time; playing a new one replaces the current one.
    virtual void preloadMusic(const std::string& path) = 0;
    virtual void playMusic(const std::string& path, bool loop = true) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    // True while a track is playing and not paused.
    virtual bool isMusicPlaying() const = 0;

    // Effects. pitch 1 is the recorded speed (2 is an octave up and half as long); pan runs
    // from -1 (left) through 0 (centre) to 1 (right); gain from 0 (silent) to 1 (full).
    virtual unsigned playEffect(const std::string& path, bool loop = false, float pitch = 1.0f,
                                float pan = 0.0f, float gain = 1.0f) = 0;
    virtual void pauseEffect(unsigned id) = 0;
    virtual void resumeEffect(unsigned id) = 0;
    virtual void stopEffect(unsigned id) = 0;
    // A paused effect counts as playing: it has not finished. resumeAllEffects resumes every
    // paused effect, those paused one by one included.
    virtual bool isEffectPlaying(unsigned id) const = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void stopAllEffects() = 0;
    // Loaded sounds stay cached until unloaded; unloading stops the sound where it plays.
    virtual void preloadEffect(const std::string& path) = 0;
    virtual void unloadEffect(const std::string& path) = 0;

    // Suspension, for an application in the background: nothing is heard, whatever the game's
    // own pauses say, until resumeSuspended(). Meanwhile every call keeps its meaning for what
    // is to be heard afterwards (a pause or resume is remembered, a stop stops, a new sound or
    // track starts paused), so lifting the suspension brings back exactly what is playing
    // and not paused by then: what the game had paused stays paused. isMusicPlaying() is
    // false while suspended. Suspending twice is suspending once.
    virtual void suspend() = 0;
    virtual void resumeSuspended() = 0;
    virtual bool isSuspended() const = 0;

  private:
    std::string searchRoot_;
};

}  // namespace engine
