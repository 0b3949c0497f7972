// Finding the screen the keys play, and taps on its controls.
#include "game/flow/KeyControls.h"

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/MenuItem.h"

KeyTarget KeyTarget::tapOn(const engine::Node* control) {
    if (!control) return {};
    // Visibility is a flag on each node, so a control inside a hidden panel still reports itself
    // visible; the walk therefore checks every ancestor too.
    for (const engine::Node* n = control; n; n = n->getParent())
        if (!n->isVisible()) return {};
    if (const auto* item = dynamic_cast<const engine::MenuItem*>(control);
        item && !item->isEnabled())
        return {};
    return tap(KeyControls::centreOf(*control));
}

namespace {
KeyControls* gOver = nullptr;
}  // namespace

// Only a plain pointer is kept, so pass nullptr before that screen is destroyed.
void KeyControls::setOver(KeyControls* pScreen) {
    gOver = pScreen;
}

KeyControls* KeyControls::onScreen() {
    engine::Director& director = engine::Director::instance();
    engine::Scene* scene = director.getRunningScene();
    // Tested before gOver, so a scene change silences even a screen set there.
    if (!scene || director.isInTransition()) return nullptr;
    if (gOver) return gOver;
    for (engine::Node* child : scene->getChildren())
        if (auto* screen = dynamic_cast<KeyControls*>(child)) return screen;
    return nullptr;
}

// A 200 by 100 node gives the local point (100, 50), which is then converted.
engine::Vec2 KeyControls::centreOf(const engine::Node& node) {
    const engine::Size size = node.getContentSize();
    return node.convertToWorldSpace({size.width / 2, size.height / 2});
}
