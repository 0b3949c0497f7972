// The recording audio engine: a call log plus a model of music and effect states.
#include "engine/audio/RecordingAudioEngine.h"

#include <sys/stat.h>

#include "engine/core/ContentError.h"

namespace engine {

// An empty path matches every call of that name, whatever its path.
int RecordingAudioEngine::countCalls(const std::string& name, const std::string& path) const {
    int n = 0;
    for (const Call& c : calls_)
        if (c.name == name && (path.empty() || c.path == path)) ++n;
    return n;
}

// Appends the entry with default loop, pitch, pan and gain; playMusic and playEffect fill those in
// afterwards through calls_.back().
void RecordingAudioEngine::record(const std::string& name, const std::string& path, unsigned id) {
    Call c;
    c.name = name;
    c.path = path;
    c.id = id;
    calls_.push_back(std::move(c));
}

// Without file checks every path counts as present. With them, only a regular file passes, so a
// directory is reported too. The report carries the path as the game gave it, not the resolved
// one.
bool RecordingAudioEngine::exists(const std::string& kind, const std::string& path) const {
    if (!checkFiles_) return true;
    struct stat st {};
    if (::stat(resolvePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode)) return true;
    ContentError::report(kind, path, "no such file under the search root");
    return false;
}

// The pointer stays valid while other effects are added, because map nodes do not move and no
// method here erases an entry.
RecordingAudioEngine::Effect* RecordingAudioEngine::find(unsigned id) {
    auto it = effects_.find(id);
    return it == effects_.end() ? nullptr : &it->second;
}

// Unknown means the id was never handed out, which includes 0; a finished effect still answers
// Stopped.
RecordingAudioEngine::EffectState RecordingAudioEngine::effectState(unsigned id) const {
    auto it = effects_.find(id);
    return it == effects_.end() ? EffectState::Unknown : it->second.state;
}

bool RecordingAudioEngine::isEffectAudible(unsigned id) const {
    return effectState(id) == EffectState::Playing && !suspended_;
}

bool RecordingAudioEngine::isEffectLooping(unsigned id) const {
    auto it = effects_.find(id);
    // A paused loop still counts as looping; a stopped one does not, although its loop flag stays
    // set.
    return it != effects_.end() && it->second.loop && it->second.state != EffectState::Stopped;
}

std::vector<unsigned> RecordingAudioEngine::playingEffects() const {
    std::vector<unsigned> ids;
    for (const auto& [id, e] : effects_)
        if (e.state != EffectState::Stopped) ids.push_back(id);
    return ids;
}

// Called by the test and not by the game, so it leaves no entry in the call log.
void RecordingAudioEngine::finishEffect(unsigned id) {
    if (Effect* e = find(id)) e->state = EffectState::Stopped;
}

void RecordingAudioEngine::preloadMusic(const std::string& path) {
    record("preloadMusic", path);
    // The result is dropped on purpose: the call matters for the content error it reports when the
    // file is missing.
    exists("music", path);
}

void RecordingAudioEngine::playMusic(const std::string& path, bool loop) {
    record("playMusic", path);
    calls_.back().loop = loop;
    // A new track replaces the old one even when the new one is missing, as the mixer does.
    musicPath_ = path;
    musicLoop_ = loop;
    // For a missing track musicPath_ still holds the requested name while the state is Stopped, so
    // currentMusic alone does not show that anything plays.
    musicState_ = exists("music", path) ? MusicState::Playing : MusicState::Stopped;
}

void RecordingAudioEngine::stopMusic() {
    record("stopMusic");
    // The path and loop flag are left alone, so currentMusic goes on naming the last track after a
    // stop.
    musicState_ = MusicState::Stopped;
}

void RecordingAudioEngine::pauseMusic() {
    record("pauseMusic");
    // Only a playing track can become paused; otherwise pausing and then resuming would bring a
    // stopped track back to life.
    if (musicState_ == MusicState::Playing) musicState_ = MusicState::Paused;
}

void RecordingAudioEngine::resumeMusic() {
    record("resumeMusic");
    if (musicState_ == MusicState::Paused) musicState_ = MusicState::Playing;
}

unsigned RecordingAudioEngine::playEffect(const std::string& path, bool loop, float pitch,
                                          float pan, float gain) {
    unsigned id = 0;
    if (exists("sound", path)) {
        // Ids start at 1 and are used up only by effects that play: if the second of three
        // requests is missing, the results are 1, 0 and 2.
        id = nextId_++;
        effects_[id] = Effect{path, loop, EffectState::Playing};
    }
    // Logged after the lookup, unlike in the other methods, because the entry needs the id that
    // was just assigned.
    record("playEffect", path, id);
    Call& c = calls_.back();
    c.loop = loop;
    c.pitch = pitch;
    c.pan = pan;
    c.gain = gain;
    return id;
}

void RecordingAudioEngine::pauseEffect(unsigned id) {
    record("pauseEffect", "", id);
    Effect* e = find(id);
    // Unknown ids and stopped effects are left as they are, though the call has been logged by
    // now.
    if (e && e->state == EffectState::Playing) e->state = EffectState::Paused;
}

void RecordingAudioEngine::resumeEffect(unsigned id) {
    record("resumeEffect", "", id);
    Effect* e = find(id);
    if (e && e->state == EffectState::Paused) e->state = EffectState::Playing;
}

void RecordingAudioEngine::stopEffect(unsigned id) {
    record("stopEffect", "", id);
    // The entry stays in the map, so effectState can still tell a stopped effect from an unknown
    // one.
    if (Effect* e = find(id)) e->state = EffectState::Stopped;
}

bool RecordingAudioEngine::isEffectPlaying(unsigned id) const {
    EffectState s = effectState(id);
    return s == EffectState::Playing || s == EffectState::Paused;
}

void RecordingAudioEngine::pauseAllEffects() {
    record("pauseAllEffects");
    for (auto& [id, e] : effects_)
        if (e.state == EffectState::Playing) e.state = EffectState::Paused;
}

void RecordingAudioEngine::resumeAllEffects() {
    record("resumeAllEffects");
    // No note is kept of which call paused an effect, so those paused singly through pauseEffect
    // resume here as well.
    for (auto& [id, e] : effects_)
        if (e.state == EffectState::Paused) e.state = EffectState::Playing;
}

void RecordingAudioEngine::stopAllEffects() {
    record("stopAllEffects");
    for (auto& [id, e] : effects_)
        e.state = EffectState::Stopped;
}

void RecordingAudioEngine::preloadEffect(const std::string& path) {
    record("preloadEffect", path);
    exists("sound", path);
}

void RecordingAudioEngine::unloadEffect(const std::string& path) {
    record("unloadEffect", path);
    for (auto& [id, e] : effects_)
        if (e.path == path) e.state = EffectState::Stopped;
}

// The model keeps the states the game set; only what is heard depends on the suspension.
void RecordingAudioEngine::suspend() {
    record("suspend");
    suspended_ = true;
}

void RecordingAudioEngine::resumeSuspended() {
    record("resumeSuspended");
    // Clearing the flag is enough because calls made during the suspension already changed the
    // states: an effect paused meanwhile stays silent, and one started meanwhile is now audible.
    suspended_ = false;
}

}  // namespace engine
