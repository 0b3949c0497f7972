// A scene: the root of what is on screen, sized to the window.
#pragma once

#include "engine/scene/Node.h"

namespace engine {

class Scene : public Node {
  public:
    static Scene* create();
    bool init() override;
};

}  // namespace engine
