// The window's box and the least moves into it.
#include "game/app/OnScreen.h"

#include "game/app/Globals.h"

namespace {

// The least move along one axis that puts [lo, hi] inside [areaLo, areaHi].
float shiftAlong(float lo, float hi, float areaLo, float areaHi) {
    if (hi - lo > areaHi - areaLo) return 0.5f * (areaLo + areaHi) - 0.5f * (lo + hi);
    if (lo < areaLo) return areaLo - lo;
    if (hi > areaHi) return areaHi - hi;
    return 0;
}

}  // namespace

engine::Rect OnScreen::view() {
    return {0, 0, winSize.width, winSize.height};
}

engine::Vec2 OnScreen::shiftInto(const engine::Rect& box, const engine::Rect& area) {
    return {shiftAlong(box.minX(), box.maxX(), area.minX(), area.maxX()),
            shiftAlong(box.minY(), box.maxY(), area.minY(), area.maxY())};
}

engine::Vec2 OnScreen::keepInView(engine::Node* node) {
    const engine::Vec2 by = shiftInto(node->getBoundingBox(), view());
    if (by.x != 0 || by.y != 0) node->setPosition(node->getPosition() + by);
    return by;
}

bool OnScreen::inView(const engine::Rect& box) {
    const engine::Rect area = view();
    return box.minX() >= area.minX() && box.maxX() <= area.maxX() && box.minY() >= area.minY() &&
           box.maxY() <= area.maxY();
}
