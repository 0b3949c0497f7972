// Problems the player should see, not only the console: lines the host could not read in its
// files ("keys.ini line 4: unknown key ..."), drawn over the bottom of the scene for a while
// after the game starts.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Renderer.h"
#include "engine/scene/Layer.h"
#include "engine/text/Label.h"

namespace desktop {

class HostNotice {
  public:
    static constexpr const char* kFont = "Bubblegum.ttf";
    static constexpr double kShownSeconds = 12;
    // More lines than this are summed up in one last line.
    static constexpr size_t kMaxLines = 6;

    // Replaces what is shown, from now on for kShownSeconds.
    void show(const std::vector<std::string>& lines);
    // Seconds of frames go by.
    void frame(double seconds) { left_ -= seconds; }
    bool isShown() const { return !lines_.empty() && left_ > 0; }
    // The lines as drawn.
    const std::vector<std::string>& lines() const { return lines_; }
    void draw(engine::Renderer& renderer, engine::Size screen);

  private:
    std::vector<std::string> lines_;
    double left_ = 0;
    engine::Size screen_;
    engine::RefPtr<engine::LayerColor> backing_;
    std::vector<engine::RefPtr<engine::Label>> labels_;
};

}  // namespace desktop
