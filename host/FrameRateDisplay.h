// The frame-rate display the host draws over the scene (F3, --fps): frames per second and the
// time a frame's work takes, averaged over the last half second so the figures can be read.
#pragma once

#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Renderer.h"
#include "engine/scene/Layer.h"
#include "engine/text/Label.h"

namespace host {

class FrameRateDisplay {
  public:
    static constexpr const char* kFont = "Bubblegum.ttf";
    static constexpr double kAveragedSeconds = 0.5;

    void setShown(bool shown) { shown_ = shown; }
    bool isShown() const { return shown_; }
    void toggle() { shown_ = !shown_; }

    // One frame: the time it advanced the game by and the time its work took (seconds).
    void frame(double stepSeconds, double workSeconds);
    // "60 fps  16.7 ms a frame, 4.2 ms work"; "-- fps" before the first half second is over.
    const std::string& text() const { return text_; }
    // Over everything, at the top edge just right of the pause button: the middle of the top,
    // where Grum's smash comes down and the dark-sun dragon dives, stays in view.
    void draw(engine::Renderer& renderer, engine::Size screen);

  private:
    bool shown_ = false;
    double stepSum_ = 0, workSum_ = 0;
    int frames_ = 0;
    std::string text_ = "-- fps";
    engine::Size screen_;
    engine::RefPtr<engine::LayerColor> backing_;
    engine::RefPtr<engine::Label> label_;
};

}  // namespace host
