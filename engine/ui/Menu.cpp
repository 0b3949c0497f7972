// Menus: touch routing to their items.
#include "engine/ui/Menu.h"

#include "engine/input/Events.h"

namespace engine {

// Tracks one touch at a time across the menu's buttons. touchBegan claims a touch that lands on a
// usable item, touchMoved shifts the selection as the finger slides, and touchEnded or
// touchCancelled closes the gesture. They share tracking_, which says a touch is held, and
// selected_, which may be empty meanwhile because the finger can slide off every item and come
// back.
Menu* Menu::create() {
    return makeAutoreleased<Menu>();
}

Menu* Menu::create(const std::vector<MenuItem*>& items) {
    return makeAutoreleased<Menu>(items);
}

bool Menu::init() {
    return init({});
}

bool Menu::init(const std::vector<MenuItem*>& items) {
    for (MenuItem* item : items)
        if (item) addChild(item);
    auto* listener = TouchOneByOneListener::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* t) { return touchBegan(t); };
    listener->onTouchMoved = [this](Touch* t) { touchMoved(t); };
    listener->onTouchEnded = [this](Touch* t) { touchEnded(t); };
    listener->onTouchCancelled = [this](Touch* t) { touchCancelled(t); };
    addEventListener(listener);
    return true;
}

MenuItem* Menu::itemAt(Vec2 location) const {
    const Vec2 local = convertToNodeSpace(location);
    const auto& children = getChildren();
    // Walks from the last child to the first so the front-most wins; with three children i is 2,
    // 1, 0, and with none the body never runs.
    for (size_t i = children.size(); i-- > 0;) {
        auto* item = dynamic_cast<MenuItem*>(children[i]);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        const Rect box = item->getBoundingBox();
        // A button shrunk to nothing (scale 0 while hidden) is not there to be pressed.
        if (box.size.width <= 0 || box.size.height <= 0) continue;
        if (box.containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::touchBegan(Touch* touch) {
    // A second finger is refused while one is held, since selected_ can follow only one touch.
    if (!enabled_ || tracking_ || !isVisible()) return false;
    for (const Node* p = getParent(); p; p = p->getParent())
        if (!p->isVisible()) return false;
    selected_ = itemAt(touch->getLocation());
    if (!selected_) return false;
    tracking_ = true;
    selected_->selected();
    return true;
}

void Menu::touchMoved(Touch* touch) {
    if (!tracking_) return;
    MenuItem* now = itemAt(touch->getLocation());
    if (selected_ == now) return;
    if (selected_) selected_->unselected();
    selected_ = now;
    if (selected_) selected_->selected();
}

void Menu::touchEnded(Touch* touch) {
    if (!tracking_) return;
    tracking_ = false;
    // Both members are cleared before the callback runs, so a callback that takes the menu off the
    // scene finds nothing left to cancel in onExit. The local reference keeps the item alive until
    // then.
    RefPtr<MenuItem> item = std::move(selected_);
    selected_.reset();
    if (!item) return;
    item->unselected();
    // The release point is tested again, because the touch may have left the item since the last
    // move.
    if (itemAt(touch->getLocation()) == item.get()) item->activate();
}

void Menu::touchCancelled(Touch* /*touch*/) {
    if (!tracking_) return;
    tracking_ = false;
    if (selected_) selected_->unselected();
    selected_.reset();
}

void Menu::onExit() {
    touchCancelled(nullptr);
    Node::onExit();
}

}  // namespace engine
