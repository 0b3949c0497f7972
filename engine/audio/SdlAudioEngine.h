// The audio engine on SDL2_mixer: music streamed by the mixer, effects as decoded chunks on
// mixer channels, with per-channel pan and gain and pitch by resampling.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

// Opens the audio device on construction and closes it on destruction; one instance at a time
// (the mixer is process-wide state). Without a device the engine logs one line and stays
// silent: every call still works and playEffect returns 0.
class SdlAudioEngine : public AudioEngine {
  public:
    struct Options {
        int channels = 32;  // effects that can sound at once
        int frequency = 44100;
        int bufferFrames = 1024;
    };

    SdlAudioEngine();
    explicit SdlAudioEngine(const Options& options);
    ~SdlAudioEngine() override;
    SdlAudioEngine(const SdlAudioEngine&) = delete;
    SdlAudioEngine& operator=(const SdlAudioEngine&) = delete;

    bool isSilent() const { return !open_; }

    void preloadMusic(const std::string& path) override;
    void playMusic(const std::string& path, bool loop = true) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool isMusicPlaying() const override;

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

    // Interleaved 16-bit frames played back pitch times faster (linear interpolation): the
    // result has frames / pitch frames. Exposed for tests.
    static std::vector<int16_t> resample(std::span<const int16_t> samples, int channels,
                                         float pitch);

  private:
    // A decoded sound and the copies made of it at other pitches (keyed by pitch in
    // hundredths, so a game that varies pitch a little does not fill memory).
    struct Pitched {
        std::vector<int16_t> samples;
        Mix_Chunk* chunk = nullptr;
    };
    struct Sound {
        Mix_Chunk* chunk = nullptr;  // null: the file is missing or undecodable
        std::map<int, Pitched> pitched;
    };

    Sound& loadSound(const std::string& path);
    Mix_Chunk* chunkAt(Sound& sound, const std::string& path, float pitch);
    Mix_Music* loadMusic(const std::string& path);
    // The channel on which this id still plays, or -1 once it has finished or been replaced.
    int channelOf(unsigned id) const;
    void freeSound(Sound& sound);

    bool open_ = false;
    bool canPitch_ = false;
    int deviceChannels_ = 0;
    std::map<std::string, Sound> sounds_;
    std::map<std::string, Mix_Music*> music_;  // null entries remember missing tracks
    // Per mixer channel, the id last started on it. A finished id stays here until the channel
    // is reused, so checking "this channel still carries this id and is playing" is what keeps
    // an old id from touching a newer sound.
    std::vector<unsigned> channelIds_;
    unsigned nextId_ = 1;
    // While suspended every channel and the music are paused in the mixer; these say which of
    // them the game has paused, and so stay paused when the suspension is lifted.
    bool suspended_ = false;
    std::vector<bool> gamePaused_;
    bool musicGamePaused_ = false;
};

}  // namespace engine
