// The synthesiser runs without audio driver, chorus or threads of its own; samples are read out
// between events, so every message lands on its own sample block.
#include "content/FluidRenderer.h"

#include <fluidsynth.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace content {

namespace {

void quietLogs() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(level, nullptr, nullptr);
    });
}

}  // namespace

struct FluidRenderer::Synth {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_sfont_t* font = nullptr;      // the soundfont this synthesiser read
    fluid_sfont_t* borrowed = nullptr;  // one another synthesiser owns
    Synth() = default;
    Synth(const Synth&) = delete;
    Synth& operator=(const Synth&) = delete;
    ~Synth() {
        if (synth && borrowed) fluid_synth_remove_sfont(synth, borrowed);
        if (synth) delete_fluid_synth(synth);
        if (settings) delete_fluid_settings(settings);
    }
};

namespace {

fluid_settings_t* newSettings() {
    fluid_settings_t* s = new_fluid_settings();
    if (!s) throw std::runtime_error("sound: no FluidSynth settings");
    fluid_settings_setnum(s, "synth.sample-rate", FluidRenderer::kRenderRate);
    fluid_settings_setint(s, "synth.chorus.active", 0);
    fluid_settings_setint(s, "synth.reverb.active", 1);
    fluid_settings_setint(s, "synth.cpu-cores", 1);
    fluid_settings_setint(s, "synth.threadsafe-api", 0);
    fluid_settings_setint(s, "synth.polyphony", 96);
    fluid_settings_setnum(s, "synth.gain", 0.5);
    return s;
}

void apply(fluid_synth_t* synth, const MidiEvent& e) {
    switch (e.type) {
        case MidiEvent::Type::NoteOn:
            fluid_synth_noteon(synth, e.channel, e.a, e.b);
            break;
        case MidiEvent::Type::NoteOff:
            fluid_synth_noteoff(synth, e.channel, e.a);
            break;
        case MidiEvent::Type::Program:
            fluid_synth_program_change(synth, e.channel, e.a);
            break;
        case MidiEvent::Type::Control:
            fluid_synth_cc(synth, e.channel, e.a, e.b);
            break;
        case MidiEvent::Type::Bend:
            fluid_synth_pitch_bend(synth, e.channel, e.a + 8192);
            break;
        case MidiEvent::Type::BendRange:
            fluid_synth_pitch_wheel_sens(synth, e.channel, e.a);
            break;
    }
}

}  // namespace

FluidRenderer::FluidRenderer(std::string soundfont) : soundfont_(std::move(soundfont)) {
    quietLogs();
    if (!fluid_is_soundfont(soundfont_.c_str()))
        throw std::runtime_error("sound: " + soundfont_ +
                                 " is not a SoundFont (install timgm6mb-soundfont)");
}

// Reading the soundfont costs more than most effects take to play, so each thread reads it once
// into a synthesiser that keeps it; every score then plays on a new synthesiser that borrows it,
// so that no voice, controller or reverb of one sound reaches the next.
FluidRenderer::Synth& FluidRenderer::keeperFor(const std::string& soundfont) {
    thread_local std::string loaded;
    thread_local std::unique_ptr<Synth> keeper;
    if (keeper && loaded == soundfont) return *keeper;
    auto s = std::make_unique<Synth>();
    s->settings = newSettings();
    s->synth = new_fluid_synth(s->settings);
    if (!s->synth) throw std::runtime_error("sound: FluidSynth did not start");
    const int id = fluid_synth_sfload(s->synth, soundfont.c_str(), 1);
    if (id == FLUID_FAILED) throw std::runtime_error("sound: cannot load " + soundfont);
    s->font = fluid_synth_get_sfont_by_id(s->synth, id);
    keeper = std::move(s);
    loaded = soundfont;
    return *keeper;
}

std::vector<float> FluidRenderer::render(const Score& score, double seconds,
                                         double reverbRoom) const {
    // The library would share each block's voices out to a team of OpenMP threads that spin
    // while they wait; a pack is made on several threads already, one synthesiser on each.
    omp_set_num_threads(1);
    Synth& keeper = keeperFor(soundfont_);
    Synth player;
    player.settings = newSettings();
    player.synth = new_fluid_synth(player.settings);
    if (!player.synth) throw std::runtime_error("sound: FluidSynth did not start");
    fluid_synth_add_sfont(player.synth, keeper.font);
    player.borrowed = keeper.font;
    fluid_synth_t* synth = player.synth;
    fluid_synth_system_reset(synth);  // picks the programs up from the borrowed soundfont
    // Linear interpolation of the samples: what it adds lies above the top the sounds are
    // filtered to, and it plays at about twice the speed of the default.
    fluid_synth_set_interp_method(synth, -1, FLUID_INTERP_LINEAR);
    // A dry sound skips the reverb, which costs as much as a few voices.
    fluid_synth_reverb_on(synth, -1, reverbRoom > 0 ? 1 : 0);
    fluid_synth_set_reverb_group_roomsize(synth, -1, reverbRoom);
    fluid_synth_set_reverb_group_damp(synth, -1, 0.4);
    fluid_synth_set_reverb_group_width(synth, -1, 0.8);
    fluid_synth_set_reverb_group_level(synth, -1, 0.6);

    const size_t total = static_cast<size_t>(std::max(0.0, seconds) * kRenderRate) + 4;
    std::vector<float> left(total), right(total);
    size_t done = 0;
    auto renderTo = [&](size_t until) {
        until = std::min(until, total);
        while (done < until) {
            const int n = static_cast<int>(std::min<size_t>(until - done, 4096));
            fluid_synth_write_float(synth, n, left.data() + done, 0, 1, right.data() + done, 0, 1);
            done += static_cast<size_t>(n);
        }
    };
    for (const MidiEvent& e : score.events()) {
        renderTo(static_cast<size_t>(std::llround(e.seconds * kRenderRate)));
        apply(synth, e);
    }
    renderTo(total);
    for (size_t i = 0; i < total; ++i)
        left[i] = 0.5f * (left[i] + right[i]);
    return upsample(left, static_cast<size_t>(std::max(0.0, seconds) * kSampleRate));
}

std::vector<float> FluidRenderer::upsample(const std::vector<float>& x, size_t count) {
    // Catmull-Rom through the four nearest samples.
    std::vector<float> out(count);
    const double step = static_cast<double>(kRenderRate) / kSampleRate;
    auto at = [&](long i) {
        return i < 0 || static_cast<size_t>(i) >= x.size() ? 0.0f : x[static_cast<size_t>(i)];
    };
    for (size_t j = 0; j < count; ++j) {
        const double pos = static_cast<double>(j) * step;
        const long i = static_cast<long>(pos);
        const float t = static_cast<float>(pos - static_cast<double>(i));
        const float p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        out[j] = p1 + 0.5f * t *
                          (p2 - p0 +
                           t * (2 * p0 - 5 * p1 + 4 * p2 - p3 + t * (3 * (p1 - p2) + p3 - p0)));
    }
    return out;
}

}  // namespace content
