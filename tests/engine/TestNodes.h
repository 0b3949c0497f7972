// Small node types shared by the engine tests: a node that counts live instances.
#pragma once

#include "engine/scene/Node.h"

namespace testing_support {

class CountedNode : public engine::Node {
  public:
    static inline int alive = 0;
    static CountedNode* create() { return engine::makeAutoreleased<CountedNode>(); }
    CountedNode() { ++alive; }

  protected:
    ~CountedNode() override { --alive; }
};

}  // namespace testing_support
