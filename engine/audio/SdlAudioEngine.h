// The audio engine on SDL2_mixer: music streamed by the mixer, effects as decoded chunks on
// mixer channels, with per-channel pan and gain and pitch by resampling.
#pragma once

#include <atomic>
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

    // Levels: the music lies a few decibels under the effects. Every sound is mixed in floating
    // point, without clipping however many sound at once, and a limiter on the mix holds its
    // peaks at kCeiling, a decibel under full scale: when a music track, an ambient loop,
    // footsteps and several hits coincide, the whole mix is turned down for a moment instead of
    // being clipped. The levels are chosen so that the limiter seldom has to act (see
    // mixLevels(), which the desktop host logs when it ends).
    static constexpr float kMusicHeadroom = 0.45f;
    static constexpr float kEffectsHeadroom = 0.6f;
    static constexpr float kCeiling = 0.89f;
    // How fast the limiter gives the level back once a peak has passed, in seconds.
    static constexpr float kLimiterRelease = 0.08f;
    // The player's volumes, 0 (silent) to 1 (full), on top of the headroom.
    void setVolumes(float music, float effects);

    // What the mixer has put out since the device opened, read on any thread: every sample
    // (left and right counted apart), those at full scale (clipped, or as loud as can be), those
    // the limiter turned down, and the largest magnitude, in 16-bit steps (0 to 32767).
    struct MixLevels {
        uint64_t samples = 0;
        uint64_t fullScale = 0;
        uint64_t limited = 0;
        int peak = 0;
    };
    MixLevels mixLevels() const;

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

    // Interleaved frames played back pitch times faster (linear interpolation): the result has
    // frames / pitch frames. The mixer's own samples are floats; exposed for tests.
    static std::vector<int16_t> resample(std::span<const int16_t> samples, int channels,
                                         float pitch);
    static std::vector<float> resample(std::span<const float> samples, int channels, float pitch);

  private:
    // A decoded sound and the copies made of it at other pitches (keyed by pitch in
    // hundredths, so a game that varies pitch a little does not fill memory).
    struct Pitched {
        std::vector<float> samples;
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
    int effectVolume(float gain) const;
    static void limit(void* engine, uint8_t* stream, int bytes);

    bool open_ = false;
    bool canPitch_ = false;
    int deviceChannels_ = 0;
    std::map<std::string, Sound> sounds_;
    std::map<std::string, Mix_Music*> music_;  // null entries remember missing tracks
    // Per mixer channel, the id last started on it. A finished id stays here until the channel
    // is reused, so checking "this channel still carries this id and is playing" is what keeps
    // an old id from touching a newer sound.
    std::vector<unsigned> channelIds_;
    std::vector<float> channelGains_;  // the gain each channel's effect was started with
    unsigned nextId_ = 1;
    // While suspended every channel and the music are paused in the mixer; these say which of
    // them the game has paused, and so stay paused when the suspension is lifted.
    bool suspended_ = false;
    std::vector<bool> gamePaused_;
    bool musicGamePaused_ = false;
    float musicVolume_ = 1, effectsVolume_ = 1;
    // Written by the mixer's thread.
    std::atomic<uint64_t> samples_{0}, fullScale_{0}, limited_{0};
    std::atomic<int> peak_{0};
    float limiterGain_ = 1;  // the mixer's thread only
    float limiterRelease_ = 0;
};

}  // namespace engine
