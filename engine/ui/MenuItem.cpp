// Menu item base.
#include "engine/ui/MenuItem.h"

namespace engine {

MenuItem* MenuItem::create(Callback callback) {
    return makeAutoreleased<MenuItem>(std::move(callback));
}

bool MenuItem::init() {
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

bool MenuItem::init(Callback callback) {
    callback_ = std::move(callback);
    return init();
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // The callback may remove the item (a scene change); keep it alive until it returns.
    RefPtr<MenuItem> keep(this);
    Callback callback = callback_;
    callback(this);
}

}  // namespace engine
