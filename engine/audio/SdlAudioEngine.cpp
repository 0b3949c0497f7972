// SDL2_mixer backend. Everything here runs on the game-loop thread; the mixer's own thread is
// never called back into, so the channel bookkeeping needs no locks.
#include "engine/audio/SdlAudioEngine.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "engine/core/ContentError.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
// The mixer is process-wide: a second engine while one holds the device stays silent.
bool gDeviceTaken = false;

constexpr float kMinPitch = 0.25f;
constexpr float kMaxPitch = 4.0f;

int pitchKey(float pitch) {
    return static_cast<int>(std::lround(std::clamp(pitch, kMinPitch, kMaxPitch) * 100.0f));
}

// The sound library's complaints while SDL looks for a device (a machine without one gets a
// dozen lines of its configuration's failures) go to the development traces, not to stderr.
void alsaToLog(const char* file, int line, const char* function, int err, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    logDebug("Audio: ALSA %s:%d (%s): %s%s%s", file ? file : "?", line, function ? function : "?",
             text, err ? ": " : "", err ? std::strerror(err < 0 ? -err : err) : "");
}

// Whether this SDL was built with the ALSA driver (a browser's has none, nor loads libraries).
bool sdlHasAlsa() {
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i)
        if (const char* name = SDL_GetAudioDriver(i); name && std::strcmp(name, "alsa") == 0)
            return true;
    return false;
}

// SDL loads the library itself when it tries ALSA; loaded here first (and kept), it is the
// same library SDL gets, with the handler already set. Without it there is nothing to quiet.
void quietAlsa() {
    static const bool bDone = [] {
        if (!sdlHasAlsa()) return true;
        void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
        if (!library) return true;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        if (auto* set = reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler")))
            set(&alsaToLog);
        return true;
    }();
    (void)bDone;
}
}  // namespace

SdlAudioEngine::SdlAudioEngine() : SdlAudioEngine(Options{}) {}

SdlAudioEngine::SdlAudioEngine(const Options& options) {
    if (gDeviceTaken) {
        log("Audio: another audio engine holds the device; this one stays silent");
        return;
    }
    quietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("Audio: no audio device (%s); the game goes on silent", SDL_GetError());
        return;
    }
    // MP3 support is wanted but WAV and OGG still play without it.
    if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0)
        log("Audio: MP3 decoding unavailable (%s)", Mix_GetError());
    // Floating point: SDL adds the channels without clipping, and the limiter below sees the
    // true sum.
    if (Mix_OpenAudio(options.frequency, AUDIO_F32SYS, 2, options.bufferFrames) != 0) {
        log("Audio: no audio device (%s); the game goes on silent", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    open_ = true;
    gDeviceTaken = true;
    int frequency = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &deviceChannels_);
    // Chunks are converted to the mixer's format on load; resampling is written for floats.
    canPitch_ = format == AUDIO_F32SYS && deviceChannels_ > 0;
    if (!canPitch_) log("Audio: mixer format 0x%x; effects play at their recorded pitch", format);
    int channels = Mix_AllocateChannels(std::max(1, options.channels));
    channelIds_.assign(static_cast<size_t>(channels), 0);
    gamePaused_.assign(static_cast<size_t>(channels), false);
    channelGains_.assign(static_cast<size_t>(channels), 1.0f);
    setVolumes(1, 1);
    // The gain climbs back by this share of what it lacks at every frame: a time constant of
    // kLimiterRelease.
    limiterRelease_ = 1.0f - std::exp(-1.0f / (kLimiterRelease * static_cast<float>(frequency)));
    if (format == AUDIO_F32SYS)
        Mix_SetPostMix(&SdlAudioEngine::limit, this);
    else
        log("Audio: mixer format 0x%x; the mix is not limited", format);
}

// The limiter: a gain that drops at once to what keeps the frame's louder side at kCeiling, and
// climbs back smoothly once the peak has passed. Then the levels are counted.
void SdlAudioEngine::limit(void* engine, uint8_t* stream, int bytes) {
    auto* self = static_cast<SdlAudioEngine*>(engine);
    auto* samples = reinterpret_cast<float*>(stream);
    const int channels = std::max(1, self->deviceChannels_);
    const int frames = bytes / static_cast<int>(sizeof(float)) / channels;
    float gain = self->limiterGain_, peak = 0;
    uint64_t full = 0, limited = 0;
    for (int f = 0; f < frames; ++f) {
        float* frame = samples + f * channels;
        float loudest = 0;
        for (int c = 0; c < channels; ++c)
            loudest = std::max(loudest, std::abs(frame[c]));
        if (!std::isfinite(loudest)) {  // a broken decode must not reach the speaker
            std::fill(frame, frame + channels, 0.0f);
            continue;
        }
        if (loudest * gain > kCeiling) gain = kCeiling / loudest;
        if (gain < 0.999f) limited += static_cast<uint64_t>(channels);  // by a hundredth of a dB
        for (int c = 0; c < channels; ++c) {
            frame[c] *= gain;
            const float magnitude = std::abs(frame[c]);
            peak = std::max(peak, magnitude);
            if (magnitude >= 32767.0f / 32768.0f) ++full;
        }
        gain += (1.0f - gain) * self->limiterRelease_;
        if (gain > 0.9999f) gain = 1.0f;  // the climb back ends; it would only creep on
    }
    self->limiterGain_ = gain;
    self->samples_.fetch_add(static_cast<uint64_t>(frames * channels), std::memory_order_relaxed);
    self->fullScale_.fetch_add(full, std::memory_order_relaxed);
    self->limited_.fetch_add(limited, std::memory_order_relaxed);
    const int steps = static_cast<int>(std::lround(std::min(peak, 1.0f) * 32767.0f));
    if (steps > self->peak_.load(std::memory_order_relaxed))
        self->peak_.store(steps, std::memory_order_relaxed);
}

SdlAudioEngine::MixLevels SdlAudioEngine::mixLevels() const {
    return {samples_.load(std::memory_order_relaxed), fullScale_.load(std::memory_order_relaxed),
            limited_.load(std::memory_order_relaxed), peak_.load(std::memory_order_relaxed)};
}

// Combines the effect's gain, the player's volume and the headroom into the mixer's 0 to 128
// scale. With gain 0.5 and full player volume: 0.5 * 1 * 0.45 * 128 = 28.8, rounded to 29.
int SdlAudioEngine::effectVolume(float gain) const {
    return static_cast<int>(std::lround(gain * effectsVolume_ * kEffectsHeadroom * MIX_MAX_VOLUME));
}

// The volumes are stored even without a device. With one, each channel is recomputed from its
// remembered gain, so sounds already playing change at once and keep their balance. A non-finite
// value counts as full volume.
void SdlAudioEngine::setVolumes(float music, float effects) {
    auto unit = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; };
    musicVolume_ = unit(music);
    effectsVolume_ = unit(effects);
    if (!open_) return;
    Mix_VolumeMusic(static_cast<int>(std::lround(musicVolume_ * kMusicHeadroom * MIX_MAX_VOLUME)));
    for (size_t ch = 0; ch < channelGains_.size(); ++ch)
        Mix_Volume(static_cast<int>(ch), effectVolume(channelGains_[ch]));
}

// The hook goes first because it writes through this object, then playback stops, then the music
// and chunks are freed, and the device closes last. gDeviceTaken is cleared at the end so that a
// later engine can open the device.
SdlAudioEngine::~SdlAudioEngine() {
    if (!open_) return;
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    for (auto& [path, music] : music_)
        if (music) Mix_FreeMusic(music);
    for (auto& [path, sound] : sounds_)
        freeSound(sound);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    gDeviceTaken = false;
}

// Frees the pitched copies and then the original. The map is cleared only after its chunks are
// gone, since each of them reads from a vector held in that map.
void SdlAudioEngine::freeSound(Sound& sound) {
    // Freeing a chunk halts every channel playing it, before its samples go.
    for (auto& [key, p] : sound.pitched)
        Mix_FreeChunk(p.chunk);
    sound.pitched.clear();
    if (sound.chunk) Mix_FreeChunk(sound.chunk);
    sound.chunk = nullptr;
}

// Loads a track on first request and caches the outcome, failure included: a missing file is
// reported once, and later calls return the stored null without going to disk again.
Mix_Music* SdlAudioEngine::loadMusic(const std::string& path) {
    auto it = music_.find(path);
    if (it != music_.end()) return it->second;
    Mix_Music* music = Mix_LoadMUS(resolvePath(path).c_str());
    if (!music) ContentError::report("music", path, Mix_GetError());
    music_.emplace(path, music);
    return music;
}

void SdlAudioEngine::preloadMusic(const std::string& path) {
    if (open_) loadMusic(path);
}

// The old track is halted before the new one loads, so a track that fails to load leaves silence
// rather than the previous music.
void SdlAudioEngine::playMusic(const std::string& path, bool loop) {
    if (!open_) return;
    Mix_HaltMusic();
    Mix_Music* music = loadMusic(path);
    if (!music) return;
    // Suspended, the track starts silent and paused, to be heard once the suspension lifts.
    const int volume = Mix_VolumeMusic(-1);
    // The mixer may run between the play and pause calls below, so the volume is zero until the
    // pause is in place. The saved volume is then put back, ready for resumeSuspended.
    if (suspended_) Mix_VolumeMusic(0);
    if (Mix_PlayMusic(music, loop ? -1 : 0) != 0)
        log("Audio: cannot play music \"%s\": %s", path.c_str(), Mix_GetError());
    if (suspended_) {
        Mix_PauseMusic();
        Mix_VolumeMusic(volume);
        // A pause the game asked for belonged to the earlier track; without this reset the new one
        // would stay paused after the suspension.
        musicGamePaused_ = false;
    }
}

void SdlAudioEngine::stopMusic() {
    if (open_) Mix_HaltMusic();
}

// While suspended the music is already paused in the mixer, so only the game's wish is recorded;
// resumeSuspended acts on it. resumeMusic and the effect versions follow the same scheme.
void SdlAudioEngine::pauseMusic() {
    if (!open_) return;
    if (suspended_)
        musicGamePaused_ = true;
    else
        Mix_PauseMusic();
}

void SdlAudioEngine::resumeMusic() {
    if (!open_) return;
    if (suspended_)
        musicGamePaused_ = false;
    else
        Mix_ResumeMusic();
}

// Paused music counts as not playing, unlike a paused effect, which isEffectPlaying still reports
// as playing.
bool SdlAudioEngine::isMusicPlaying() const {
    return open_ && Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0;
}

// Returns the cached entry, creating it on first use. A failed load is stored with a null chunk,
// so it is reported once and callers must check chunk before use. The reference stays valid while
// other sounds are added, as map nodes don't move; unloadEffect ends it.
SdlAudioEngine::Sound& SdlAudioEngine::loadSound(const std::string& path) {
    auto it = sounds_.find(path);
    if (it != sounds_.end()) return it->second;
    Sound sound;
    sound.chunk = Mix_LoadWAV(resolvePath(path).c_str());
    if (!sound.chunk) ContentError::report("sound", path, Mix_GetError());
    return sounds_.emplace(path, std::move(sound)).first->second;
}

Mix_Chunk* SdlAudioEngine::chunkAt(Sound& sound, const std::string& path, float pitch) {
    if (pitch == 1.0f || !canPitch_ || !std::isfinite(pitch)) return sound.chunk;
    int key = pitchKey(pitch);
    if (key == 100) return sound.chunk;
    auto it = sound.pitched.find(key);
    if (it != sound.pitched.end()) return it->second.chunk;

    std::span<const float> source(reinterpret_cast<const float*>(sound.chunk->abuf),
                                  sound.chunk->alen / sizeof(float));
    Pitched& p = sound.pitched[key];
    p.samples = resample(source, deviceChannels_, static_cast<float>(key) / 100.0f);
    // The chunk borrows the samples; freeSound frees the chunk before the vector goes.
    p.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(p.samples.data()),
                                static_cast<Uint32>(p.samples.size() * sizeof(float)));
    if (!p.chunk) {
        log("Audio: cannot make \"%s\" at pitch %.2f: %s", path.c_str(), pitch, Mix_GetError());
        sound.pitched.erase(key);
        return sound.chunk;
    }
    return p.chunk;
}

namespace {
template <typename Sample>
std::vector<Sample> resampleFrames(std::span<const Sample> samples, int channels, float pitch) {
    if (channels <= 0 || !(pitch > 0.0f)) return {};
    const size_t ch = static_cast<size_t>(channels);
    const size_t frames = samples.size() / ch;
    if (frames == 0) return {};
    const size_t outFrames =
        std::max<size_t>(1, static_cast<size_t>(static_cast<double>(frames) / pitch));
    std::vector<Sample> out(outFrames * ch);
    for (size_t i = 0; i < outFrames; ++i) {
        const double at = static_cast<double>(i) * pitch;
        const size_t i0 = std::min(frames - 1, static_cast<size_t>(at));
        const size_t i1 = std::min(frames - 1, i0 + 1);
        const double frac = std::clamp(at - static_cast<double>(i0), 0.0, 1.0);
        for (size_t c = 0; c < ch; ++c) {
            const double a = samples[i0 * ch + c];
            const double b = samples[i1 * ch + c];
            const double v = a + (b - a) * frac;
            if constexpr (std::is_integral_v<Sample>)
                out[i * ch + c] = static_cast<Sample>(std::lround(v));
            else
                out[i * ch + c] = static_cast<Sample>(v);
        }
    }
    return out;
}
}  // namespace

std::vector<int16_t> SdlAudioEngine::resample(std::span<const int16_t> samples, int channels,
                                              float pitch) {
    return resampleFrames(samples, channels, pitch);
}

std::vector<float> SdlAudioEngine::resample(std::span<const float> samples, int channels,
                                            float pitch) {
    return resampleFrames(samples, channels, pitch);
}

int SdlAudioEngine::channelOf(unsigned id) const {
    if (!open_ || id == 0) return -1;
    for (size_t ch = 0; ch < channelIds_.size(); ++ch) {
        if (channelIds_[ch] != id) continue;
        // A paused channel still counts as playing, so its id remains valid and resumeEffect can
        // find it.
        return Mix_Playing(static_cast<int>(ch)) ? static_cast<int>(ch) : -1;
    }
    return -1;
}

// Starts an effect on the first idle channel and returns its id, or 0 when nothing was started.
// The sound is loaded and any pitched copy built before a channel is sought, so even a dropped
// effect leaves them cached for next time.
unsigned SdlAudioEngine::playEffect(const std::string& path, bool loop, float pitch, float pan,
                                    float gain) {
    if (!open_) return 0;
    Sound& sound = loadSound(path);
    if (!sound.chunk) return 0;
    Mix_Chunk* chunk = chunkAt(sound, path, pitch);

    // Pick the channel ourselves so pan and gain are in place before the first sample mixes.
    int channel = -1;
    for (size_t ch = 0; ch < channelIds_.size(); ++ch) {
        if (!Mix_Playing(static_cast<int>(ch))) {
            channel = static_cast<int>(ch);
            break;
        }
    }
    if (channel < 0) return 0;  // every channel busy: drop this effect, as a mixer does

    const float p = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
    const float g = std::isfinite(gain) ? std::clamp(gain, 0.0f, 1.0f) : 1.0f;
    // Centre is full volume on both sides; moving right fades the left side out, and so on.
    const auto left = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f - p)));
    const auto right = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f + p)));
    Mix_SetPanning(channel, left, right);
    // Remembered without the player's volume, so that setVolumes can recompute this channel later.
    channelGains_[static_cast<size_t>(channel)] = g;
    const int volume = effectVolume(g);
    // Suspended, the sound starts silent and paused, to be heard once the suspension lifts.
    Mix_Volume(channel, suspended_ ? 0 : volume);
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        log("Audio: cannot play \"%s\": %s", path.c_str(), Mix_GetError());
        return 0;
    }
    if (suspended_) {
        Mix_Pause(channel);
        Mix_Volume(channel, volume);
        // The flag may still be set from an earlier sound or from pauseAllEffects; left so, this
        // effect would never start when the suspension lifts.
        gamePaused_[static_cast<size_t>(channel)] = false;
    }
    unsigned id = nextId_++;
    // Skips 0 when the counter wraps, because 0 means "no effect" to callers and "free" in
    // channelIds_.
    if (nextId_ == 0) nextId_ = 1;
    channelIds_[static_cast<size_t>(channel)] = id;
    return id;
}

void SdlAudioEngine::pauseEffect(unsigned id) {
    int ch = channelOf(id);
    if (ch < 0) return;
    if (suspended_)
        gamePaused_[static_cast<size_t>(ch)] = true;
    else
        Mix_Pause(ch);
}

void SdlAudioEngine::resumeEffect(unsigned id) {
    int ch = channelOf(id);
    if (ch < 0) return;
    if (suspended_)
        gamePaused_[static_cast<size_t>(ch)] = false;
    else
        Mix_Resume(ch);
}

void SdlAudioEngine::stopEffect(unsigned id) {
    int ch = channelOf(id);
    if (ch < 0) return;
    Mix_HaltChannel(ch);
    channelIds_[static_cast<size_t>(ch)] = 0;
}

bool SdlAudioEngine::isEffectPlaying(unsigned id) const {
    return channelOf(id) >= 0;
}

// While suspended the flags of idle channels are set too; playEffect clears its channel's flag, so
// effects started later are not held back.
void SdlAudioEngine::pauseAllEffects() {
    if (!open_) return;
    if (suspended_)
        std::fill(gamePaused_.begin(), gamePaused_.end(), true);
    else
        Mix_Pause(-1);
}

void SdlAudioEngine::resumeAllEffects() {
    if (!open_) return;
    if (suspended_)
        std::fill(gamePaused_.begin(), gamePaused_.end(), false);
    else
        Mix_Resume(-1);
}

void SdlAudioEngine::stopAllEffects() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    std::fill(channelIds_.begin(), channelIds_.end(), 0u);
}

// Records what the game had paused before pausing everything; in the other order every channel
// would look paused by the game. The early return on a repeated call protects that record for the
// same reason.
void SdlAudioEngine::suspend() {
    if (!open_ || suspended_) return;
    for (size_t ch = 0; ch < gamePaused_.size(); ++ch)
        gamePaused_[ch] = Mix_Paused(static_cast<int>(ch)) != 0;
    musicGamePaused_ = Mix_PausedMusic() != 0;
    Mix_Pause(-1);
    Mix_PauseMusic();
    suspended_ = true;
}

// Resumes just what still plays and was not paused by the game, including changes the game made to
// the flags during the suspension.
void SdlAudioEngine::resumeSuspended() {
    if (!open_ || !suspended_) return;
    suspended_ = false;
    for (size_t ch = 0; ch < gamePaused_.size(); ++ch) {
        const int channel = static_cast<int>(ch);
        if (Mix_Playing(channel) && !gamePaused_[ch]) Mix_Resume(channel);
    }
    if (Mix_PlayingMusic() && !musicGamePaused_) Mix_ResumeMusic();
}

void SdlAudioEngine::preloadEffect(const std::string& path) {
    if (open_) loadSound(path);
}

// Halts the sound wherever it plays, through freeSound, and forgets the entry. A remembered load
// failure is forgotten as well, so the next use tries the file again.
void SdlAudioEngine::unloadEffect(const std::string& path) {
    auto it = sounds_.find(path);
    if (it == sounds_.end()) return;
    freeSound(it->second);
    sounds_.erase(it);
}

}  // namespace engine
