// What the video player shows: a full-screen card with the video's number, what it introduces,
// a bar for the time left and how to skip it. Drawn by the host over whatever the game drew.
#pragma once

#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Renderer.h"
#include "engine/scene/Layer.h"
#include "engine/text/Label.h"

namespace host {

class TitleCard {
  public:
    static constexpr const char* kFont = "Bubblegum.ttf";

    // How the player skips it, in the shell's words.
    void setHint(std::string hint) {
        hintText_ = std::move(hint);
        screen_ = {};
    }
    // progress: 0 when the card appears, 1 when it ends.
    void draw(engine::Renderer& renderer, engine::Size screen, int video, double progress);

  private:
    void build(engine::Size screen);

    engine::Size screen_;
    int video_ = 0;
    engine::RefPtr<engine::LayerColor> background_;
    engine::RefPtr<engine::LayerColor> bar_;
    engine::RefPtr<engine::Label> title_;
    engine::RefPtr<engine::Label> subtitle_;
    engine::RefPtr<engine::Label> hint_;
    std::string hintText_ = "Click or press any key to skip";
};

}  // namespace host
