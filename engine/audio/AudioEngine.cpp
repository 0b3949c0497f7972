// The process-wide audio engine and path resolution shared by every backend.
#include "engine/audio/AudioEngine.h"

#include "engine/audio/SilentAudioEngine.h"

namespace engine {
namespace {
std::unique_ptr<AudioEngine>& current() {
    static std::unique_ptr<AudioEngine> engine = std::make_unique<SilentAudioEngine>();
    return engine;
}
}  // namespace

AudioEngine& AudioEngine::instance() {
    return *current();
}

void AudioEngine::setInstance(std::unique_ptr<AudioEngine> engine) {
    // The old engine goes first: only one mixer backend may hold the device at a time.
    current().reset();
    current() = engine ? std::move(engine) : std::make_unique<SilentAudioEngine>();
}

std::string AudioEngine::resolvePath(const std::string& path) const {
    if (path.empty() || path.front() == '/' || searchRoot_.empty()) return path;
    if (searchRoot_.back() == '/') return searchRoot_ + path;
    return searchRoot_ + '/' + path;
}

}  // namespace engine
