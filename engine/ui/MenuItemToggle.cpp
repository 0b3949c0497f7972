// Toggle buttons.
#include "engine/ui/MenuItemToggle.h"

namespace engine {

// Holds a list of sub-items but attaches only the current one as a child. Activation moves index_
// on through setSelectedIndex and then runs the toggle's own callback; the sub-items' callbacks
// are not called. Pressed state goes to the item on show, while enabling, opacity and colour go to
// all of them.
MenuItemToggle* MenuItemToggle::createWithCallback(Callback callback,
                                                   const std::vector<MenuItem*>& items) {
    return makeAutoreleased<MenuItemToggle>(std::move(callback), items);
}

bool MenuItemToggle::init(Callback callback, const std::vector<MenuItem*>& items) {
    if (!MenuItem::init(std::move(callback))) return false;
    for (MenuItem* item : items)
        if (item) items_.emplace_back(item);
    // At least one item is needed, as activate takes the index modulo the item count.
    if (items_.empty()) return false;
    index_ = items_.size();  // so the first setSelectedIndex attaches item 0
    setSelectedIndex(0);
    return true;
}

MenuItem* MenuItemToggle::getSelectedItem() const {
    return index_ < items_.size() ? items_[index_].get() : nullptr;
}

void MenuItemToggle::setSelectedIndex(size_t index) {
    if (index >= items_.size() || index == index_) return;
    // The old item is detached without cleanup and stays alive through items_, ready to be shown
    // again.
    if (MenuItem* old = getSelectedItem()) removeChild(old, false);
    index_ = index;
    MenuItem* item = items_[index_].get();
    addChild(item);
    const Size size = item->getContentSize();
    setContentSize(size);
    // Sub-items are anchored at their middle by MenuItem::init, so an 80 by 40 item placed at (40,
    // 20) fills the toggle exactly.
    item->setPosition(size.width * 0.5f, size.height * 0.5f);
}

void MenuItemToggle::activate() {
    if (!enabled_) return;
    RefPtr<MenuItemToggle> keep(this);
    // Wraps past the end: with two items, index 1 gives (1 + 1) % 2 = 0.
    setSelectedIndex((index_ + 1) % items_.size());
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (MenuItem* item = getSelectedItem()) item->selected();
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* item = getSelectedItem()) item->unselected();
}

void MenuItemToggle::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    for (auto& item : items_)
        item->setEnabled(enabled);
}

void MenuItemToggle::setOpacity(uint8_t opacity) {
    MenuItem::setOpacity(opacity);
    for (auto& item : items_)
        item->setOpacity(opacity);
}

void MenuItemToggle::setColor(Color3B color) {
    MenuItem::setColor(color);
    for (auto& item : items_)
        item->setColor(color);
}

}  // namespace engine
