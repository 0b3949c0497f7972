// The frame around the choice a keys player has highlighted: a world on the map, a button of
// the boss window or the pause overlay, a log in the forest. It asks its screen for the node at
// every draw, so it follows a node that moves, and it draws nothing until the screen has been
// played with keys, or while the node is hidden or shrunk to nothing. Its own place and look
// never change, so it plays no part in the game's state.
#pragma once

#include <functional>

#include "engine/scene/Node.h"

class KeyHighlight : public engine::Node {
  public:
    using Chosen = std::function<engine::Node*()>;
    static KeyHighlight* create(Chosen chosen);
    using engine::Node::init;
    bool init(Chosen chosen);

    // From the first key on, the highlight is drawn.
    void show() { bShown = true; }
    bool isShown() const { return bShown; }
    // The node highlighted now; nullptr when nothing is.
    engine::Node* chosen() const { return fnChosen ? fnChosen() : nullptr; }

    void draw(engine::Renderer& renderer, const engine::Affine& nodeToWorld,
              uint8_t displayedOpacity) override;

  private:
    Chosen fnChosen;
    bool bShown = false;
};
