// Physics bodies and their shapes on the solver's bodies and shapes.
#include "engine/physics/PhysicsBody.h"

#include <chipmunk/chipmunk.h>
#include <chipmunk/chipmunk_structs.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
namespace {

// Converts size only. The rotation methods below also flip the sign, because a positive angle
// turns counter-clockwise in the solver and clockwise here.
constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

cpBody* cp(native::Body* b) {
    return native::as<cpBody>(b);
}

bool positiveFinite(float v) {
    // NaN and infinity fail the first test; zero fails the second, since a shape without extent
    // has no area to take mass from.
    return std::isfinite(v) && v > 0;
}

float soundCoefficient(float v, const char* what) {
    if (std::isfinite(v) && v >= 0) return v;
    log("Physics: %s %g is not a non-negative number; 0 is used", what, static_cast<double>(v));
    return 0;
}

// Stands in for the solver's own velocity update on bodies with gravity off. Only gravity is
// replaced by zero; damping and applied forces still act.
void velocityWithoutGravity(cpBody* body, cpVect /*gravity*/, cpFloat damping, cpFloat dt) {
    cpBodyUpdateVelocity(body, cpvzero, damping, dt);
}

// Area and moment (for a mass of 1) of one shape, so that densities and added masses can be
// combined afterwards.
struct UnitMass {
    double area = 0;
    double moment = 0;  // for mass 1
};

// The moment is taken about the body's origin, not the shape's centre, so the offset adds to it. A
// 2x4 box at offset 0 gives area 8 and moment (4 + 16) / 12 = 1.67.
UnitMass unitMass(const PhysicsShapeDef& d) {
    const cpVect o = cpv(d.offset.x, d.offset.y);
    switch (d.kind) {
        case PhysicsShapeKind::Box: {
            const double hw = d.size.width / 2.0, hh = d.size.height / 2.0;
            cpBB bb = cpBBNew(o.x - hw, o.y - hh, o.x + hw, o.y + hh);
            return {d.size.width * static_cast<double>(d.size.height), cpMomentForBox2(1, bb)};
        }
        case PhysicsShapeKind::Circle:
            // The inner radius of 0 makes it a solid disc: radius 2 gives an area of about 12.57.
            return {cpAreaForCircle(0, d.radius), cpMomentForCircle(1, 0, d.radius, o)};
        case PhysicsShapeKind::EdgeBox: {
            const double hw = d.size.width / 2.0, hh = d.size.height / 2.0,
                         r = d.edgeThickness / 2.0;
            const cpVect c[4] = {cpv(o.x - hw, o.y - hh), cpv(o.x + hw, o.y - hh),
                                 cpv(o.x + hw, o.y + hh), cpv(o.x - hw, o.y + hh)};
            UnitMass m;
            double lengths = 0;
            for (int i = 0; i < 4; ++i)
                lengths += cpvdist(c[i], c[(i + 1) % 4]);
            for (int i = 0; i < 4; ++i) {
                // Each side takes a part of the unit mass by its length. For a 6x2 frame the
                // lengths add up to 16 and the shares are 0.375, 0.125, 0.375 and 0.125, which sum
                // to 1.
                const double share = cpvdist(c[i], c[(i + 1) % 4]) / lengths;
                m.area += cpAreaForSegment(c[i], c[(i + 1) % 4], r);
                m.moment += cpMomentForSegment(share, c[i], c[(i + 1) % 4], r);
            }
            return m;
        }
    }
    return {};
}

// Checks a shape definition; false (with a log line) when it cannot be built.
bool validShape(PhysicsShapeDef& d) {
    // Only the measures the kind uses are checked below, so a circle passes whatever its size
    // field holds.
    bool ok = std::isfinite(d.offset.x) && std::isfinite(d.offset.y);
    switch (d.kind) {
        case PhysicsShapeKind::Box:
            ok = ok && positiveFinite(d.size.width) && positiveFinite(d.size.height);
            break;
        case PhysicsShapeKind::Circle:
            ok = ok && positiveFinite(d.radius);
            break;
        case PhysicsShapeKind::EdgeBox:
            ok = ok && positiveFinite(d.size.width) && positiveFinite(d.size.height) &&
                 positiveFinite(d.edgeThickness);
            break;
    }
    if (!ok) {
        log("Physics: a shape with size %gx%g, radius %g, edge thickness %g is left out",
            static_cast<double>(d.size.width), static_cast<double>(d.size.height),
            static_cast<double>(d.radius), static_cast<double>(d.edgeThickness));
        return false;
    }
    // Bad coefficients are mended rather than refused, and written back through the reference.
    // init() therefore passes its own copy, and the caller's definition stays as it was.
    d.material.density = soundCoefficient(d.material.density, "density");
    d.material.restitution = soundCoefficient(d.material.restitution, "restitution");
    d.material.friction = soundCoefficient(d.material.friction, "friction");
    return true;
}

// The library's bodies and shapes of a dynamic body are made in blocks of the block pool (zeroed,
// as the library's own allocation is) and initialised there: rocks and the like are made all
// through play.
template <typename T>
T* zeroedBlock() {
    // Gives raw memory with no constructor run. The caller must pass it to the matching library
    // init function, and later destroy the object and return the block with the same size.
    void* block = BlockPool::allocate(sizeof(T));
    std::memset(block, 0, sizeof(T));
    return static_cast<T*>(block);
}

// The size of the library shape behind a part of a shape of this kind.
size_t partBytes(PhysicsShapeKind kind) {
    // Must name the same types that init() allocates for each kind, because the pool is told the
    // size again when a block is returned.
    switch (kind) {
        case PhysicsShapeKind::Box:
            return sizeof(cpPolyShape);
        case PhysicsShapeKind::Circle:
            return sizeof(cpCircleShape);
        case PhysicsShapeKind::EdgeBox:
            return sizeof(cpSegmentShape);
    }
    return 0;
}

}  // namespace

PhysicsShape::~PhysicsShape() {
    for (size_t i = 0; i < partCount_; ++i) {
        auto* shape = native::as<cpShape>(parts_[i]);
        // Destroying releases what the shape holds inside but not its own memory, so the block
        // goes back to the pool afterwards. The cpShape pointer is also the block's address, as
        // cpShape is the first member of each concrete shape.
        cpShapeDestroy(shape);
        BlockPool::deallocate(shape, partBytes(def_.kind));
    }
}

PhysicsBody::PhysicsBody() = default;

PhysicsBody::~PhysicsBody() {
    // The solver's shapes point at their body, so they go first; left to the member destructors,
    // they would outlive it.
    shapes_.clear();
    if (!native_) return;
    // Mirrors the allocation in init(): dynamic bodies come from the block pool, the others from
    // the library's allocator. type_ must not change once init() has run, or memory would go back
    // to the wrong one.
    if (type_ == PhysicsBodyType::Dynamic) {
        cpBodyDestroy(cp(native_));
        BlockPool::deallocate(cp(native_), sizeof(cpBody));
    } else {
        cpBodyFree(cp(native_));
    }
}

PhysicsBody* PhysicsBody::create(const PhysicsBodyDef& def) {
    return makeAutoreleased<PhysicsBody>(def);
}

PhysicsBody* PhysicsBody::createBox(Size size, const PhysicsMaterial& material) {
    PhysicsBodyDef def;
    def.shapes.push_back(PhysicsShapeDef::box(size, material));
    return create(def);
}

PhysicsBody* PhysicsBody::createCircle(float radius, const PhysicsMaterial& material) {
    PhysicsBodyDef def;
    def.shapes.push_back(PhysicsShapeDef::circle(radius, material));
    return create(def);
}

PhysicsBody* PhysicsBody::createEdgeBox(Size size, const PhysicsMaterial& material,
                                        float thickness) {
    PhysicsBodyDef def;
    // A static frame needs no mass, so the density in the material has no effect on how it
    // behaves.
    def.type = PhysicsBodyType::Static;
    def.shapes.push_back(PhysicsShapeDef::edgeBox(size, material, thickness));
    return create(def);
}

bool PhysicsBody::init(const PhysicsBodyDef& def) {
    // Set before anything else because setVelocity() and the destructor choose their path by it.
    type_ = def.type;
    cpBody* body = nullptr;
    switch (type_) {
        case PhysicsBodyType::Dynamic:
            // The mass and moment of 1 hold only until the real values, known once the shapes are
            // added up, are set below.
            body = cpBodyInit(zeroedBlock<cpBody>(), 1, 1);
            break;
        case PhysicsBodyType::Static:
            body = cpBodyNewStatic();
            break;
        case PhysicsBodyType::Kinematic:
            body = cpBodyNewKinematic();
            break;
    }
    native_ = native::as<native::Body>(body);
    cpBodySetUserData(body, this);

    // Two sets of sums: one weighted by density for shapes that have any, one by area alone for
    // when every density is 0.
    double densityMass = 0, densityMoment = 0, area = 0, unitMoment = 0;
    // Taken by value because validShape() may rewrite the material.
    for (PhysicsShapeDef d : def.shapes) {
        if (!validShape(d)) continue;
        auto shape = std::make_unique<PhysicsShape>(this, d);
        const UnitMass unit = unitMass(d);
        shape->densityMass_ = static_cast<float>(unit.area * d.material.density);
        densityMass += unit.area * d.material.density;
        // unit.moment is for a mass of 1, so it is scaled by this shape's own mass before it is
        // added.
        densityMoment += unit.moment * unit.area * d.material.density;
        area += unit.area;
        unitMoment += unit.moment * unit.area;

        const cpVect o = cpv(d.offset.x, d.offset.y);
        auto add = [&](cpShape* s) {
            cpShapeSetElasticity(s, d.material.restitution);
            cpShapeSetFriction(s, d.material.friction);
            // The pointer stays good after shape is moved into shapes_, since moving a unique_ptr
            // does not move the object it owns.
            cpShapeSetUserData(s, shape.get());
            shape->parts_[shape->partCount_++] = native::as<native::Shape>(s);
        };
        switch (d.kind) {
            case PhysicsShapeKind::Box: {
                const double hw = d.size.width / 2.0, hh = d.size.height / 2.0;
                add(&cpBoxShapeInit2(zeroedBlock<cpPolyShape>(), body,
                                     cpBBNew(o.x - hw, o.y - hh, o.x + hw, o.y + hh), 0)
                         ->shape);
                break;
            }
            case PhysicsShapeKind::Circle:
                add(&cpCircleShapeInit(zeroedBlock<cpCircleShape>(), body, d.radius, o)->shape);
                break;
            case PhysicsShapeKind::EdgeBox: {
                const double hw = d.size.width / 2.0, hh = d.size.height / 2.0;
                const cpVect c[4] = {cpv(o.x - hw, o.y - hh), cpv(o.x + hw, o.y - hh),
                                     cpv(o.x + hw, o.y + hh), cpv(o.x - hw, o.y + hh)};
                // One rounded segment per side, with the last joining corner 3 back to corner 0.
                // This makes a hollow frame of four parts, where the other kinds have one.
                for (int i = 0; i < 4; ++i) {
                    add(&cpSegmentShapeInit(zeroedBlock<cpSegmentShape>(), body, c[i],
                                            c[(i + 1) % 4], d.edgeThickness / 2.0)
                             ->shape);
                }
                break;
            }
        }
        shapes_.push_back(std::move(shape));
    }

    if (type_ == PhysicsBodyType::Dynamic) {
        // Added mass raises the total without changing how it is spread. A 10x10 box of density
        // 0.5 has mass 50 and moment 833.3; with 10 added, the mass is 60 and the moment 833.3 /
        // 50 * 60 = 1000.
        double mass = densityMass + (std::isfinite(def.addedMass) ? def.addedMass : 0);
        double moment = 0;
        if (densityMass > 0)
            moment = densityMoment / densityMass * mass;
        else if (area > 0)
            moment = unitMoment / area * mass;
        // Written as a negated test so that NaN also ends up here. It also catches a body with
        // added mass but no usable shape, whose moment is 0.
        if (!(std::isfinite(mass) && mass > 0 && std::isfinite(moment) && moment > 0)) {
            log("Physics: a dynamic body has no mass (shapes %zu, added mass %g); mass 1 is used",
                shapes_.size(), static_cast<double>(def.addedMass));
            mass = 1;
            // Keeps the shapes' own proportions for the mass of 1 when there are any, and
            // otherwise uses 1.
            moment = area > 0 ? unitMoment / area : 1;
            if (!(moment > 0)) moment = 1;
        }
        cpBodySetMass(body, mass);
        // An infinite moment has an inverse of 0, so no torque or contact can turn the body.
        cpBodySetMoment(body, def.rotationEnabled ? moment : INFINITY);
    }

    gravityEnabled_ = true;
    setGravityEnabled(def.gravityEnabled);
    tag_ = def.tag;
    categoryMask_ = def.categoryMask;
    collisionMask_ = def.collisionMask;
    contactTestMask_ = def.contactTestMask;
    // The masks are stored directly and applied once here, after the loop, because applyFilter()
    // reaches only shapes already in shapes_.
    applyFilter();
    setVelocity(def.velocity);
    return true;
}

float PhysicsBody::getMass() const {
    // Static and kinematic bodies are not moved by forces, so they report infinity instead of a
    // figure from the solver.
    return type_ == PhysicsBodyType::Dynamic ? static_cast<float>(cpBodyGetMass(cp(native_)))
                                             : kPhysicsInfinity;
}

float PhysicsBody::getMoment() const {
    return type_ == PhysicsBodyType::Dynamic ? static_cast<float>(cpBodyGetMoment(cp(native_)))
                                             : kPhysicsInfinity;
}

void PhysicsBody::setVelocity(Vec2 v) {
    if (type_ == PhysicsBodyType::Static) return;
    // A single NaN given to the solver would spread to the position and to bodies touched, so the
    // old velocity is kept.
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) {
        log("Physics: velocity (%g, %g) ignored", static_cast<double>(v.x),
            static_cast<double>(v.y));
        return;
    }
    cpBodySetVelocity(cp(native_), cpv(v.x, v.y));
}

Vec2 PhysicsBody::getVelocity() const {
    cpVect v = cpBodyGetVelocity(cp(native_));
    return {static_cast<float>(v.x), static_cast<float>(v.y)};
}

void PhysicsBody::setAngularVelocity(float degreesPerSecond) {
    if (type_ == PhysicsBodyType::Static || !std::isfinite(degreesPerSecond)) return;
    // A clockwise 90 degrees per second becomes about -1.571 radians per second.
    cpBodySetAngularVelocity(cp(native_), -degreesPerSecond / kDegreesPerRadian);
}

float PhysicsBody::getAngularVelocity() const {
    return static_cast<float>(-cpBodyGetAngularVelocity(cp(native_)) * kDegreesPerRadian);
}

Vec2 PhysicsBody::getPosition() const {
    cpVect p = cpBodyGetPosition(cp(native_));
    return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

float PhysicsBody::getRotation() const {
    // The solver does not wrap its angle, so two full counter-clockwise turns read -720 here, not
    // 0.
    return static_cast<float>(-cpBodyGetAngle(cp(native_)) * kDegreesPerRadian);
}

void PhysicsBody::placeAt(Vec2 position, float rotation) {
    cpBody* body = cp(native_);
    cpBodySetPosition(body, cpv(position.x, position.y));
    cpBodySetAngle(body, -rotation / kDegreesPerRadian);
    // The solver does not refresh static shapes while stepping, so without this they would go on
    // colliding at the old place. It must follow both setters, as it reads the new transform, and
    // outside a space there is no index to refresh.
    if (type_ == PhysicsBodyType::Static && inSpace_)
        cpSpaceReindexShapesForBody(cpBodyGetSpace(body), body);
}

void PhysicsBody::setGravityEnabled(bool enabled) {
    gravityEnabled_ = enabled;
    cpBodySetVelocityUpdateFunc(cp(native_),
                                enabled ? cpBodyUpdateVelocity : velocityWithoutGravity);
}

void PhysicsBody::setCategoryMask(uint32_t mask) {
    categoryMask_ = mask;
    applyFilter();
}

void PhysicsBody::setCollisionMask(uint32_t mask) {
    collisionMask_ = mask;
    applyFilter();
}

void PhysicsBody::applyFilter() {
    // Two shapes meet only if each one's category shares a bit with the other's collision mask:
    // category 1 with mask 2 meets category 2 with mask 1, but not category 2 with mask 4.
    // contactTestMask_ is not part of the solver's filter.
    const cpShapeFilter filter = cpShapeFilterNew(CP_NO_GROUP, categoryMask_, collisionMask_);
    for (auto& s : shapes_)
        for (size_t i = 0; i < s->partCount(); ++i)
            cpShapeSetFilter(native::as<cpShape>(s->part(i)), filter);
}

}  // namespace engine
