// One shape of a physics body: a box, a circle or an edge box, with its material. Shapes live
// and die with their body.
#pragma once

#include <cstddef>

#include "engine/core/BlockPool.h"
#include "engine/physics/NativeHandles.h"
#include "engine/physics/PhysicsDefs.h"

namespace engine {

class PhysicsBody;

class PhysicsShape {
  public:
    PhysicsBody* getBody() const { return body_; }
    PhysicsShapeKind getKind() const { return def_.kind; }
    const PhysicsShapeDef& getDef() const { return def_; }
    // Density times area.
    float getDensityMass() const { return densityMass_; }

    // Engine side: the library shapes behind this one (an edge box has four edges).
    static constexpr size_t kMaxParts = 4;
    size_t partCount() const { return partCount_; }
    native::Shape* part(size_t i) const { return parts_[i]; }

    PhysicsShape(PhysicsBody* body, const PhysicsShapeDef& def) : body_(body), def_(def) {}
    ~PhysicsShape();
    // Shapes come and go with their bodies: their memory, and their library shapes', is reused.
    static void* operator new(size_t size) { return BlockPool::allocate(size); }
    static void operator delete(void* block, size_t size) noexcept {
        BlockPool::deallocate(block, size);
    }
    PhysicsShape(const PhysicsShape&) = delete;
    PhysicsShape& operator=(const PhysicsShape&) = delete;

  private:
    friend class PhysicsBody;
    PhysicsBody* body_;
    PhysicsShapeDef def_;
    float densityMass_ = 0;
    native::Shape* parts_[kMaxParts] = {};
    size_t partCount_ = 0;
};

}  // namespace engine
