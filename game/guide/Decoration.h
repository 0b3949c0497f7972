// What the game shows a player beyond its rules: the answer to a win, a hint, an aim line. A
// decoration is no part of the game's state: the state hash leaves it and everything under it
// out, so showing one never changes how a recorded run replays. It takes no touch of the game's:
// a button shown in one takes only the touches that begin on it.
#pragma once

#include "engine/scene/Node.h"

class Decoration : public engine::Node {
  public:
    static Decoration* create();
    // A new decoration added to `parent` at z-order `nZ`.
    static Decoration* addTo(engine::Node* parent, int nZ);
};
