// A button that steps through its sub-items (two for an on/off switch) each time it is
// activated; its callback runs after the new state is on show, so it reads the new index.
#pragma once

#include <vector>

#include "engine/ui/MenuItem.h"

namespace engine {

class MenuItemToggle : public MenuItem {
  public:
    static MenuItemToggle* createWithCallback(Callback callback,
                                              const std::vector<MenuItem*>& items);
    template <typename... Items>
    static MenuItemToggle* createWithCallback(Callback callback, Items*... items) {
        return createWithCallback(std::move(callback), std::vector<MenuItem*>{items...});
    }
    using MenuItem::init;
    bool init(Callback callback, const std::vector<MenuItem*>& items);

    // Shows the item without running the callback.
    void setSelectedIndex(size_t index);
    size_t getSelectedIndex() const { return index_; }
    MenuItem* getSelectedItem() const;
    const std::vector<RefPtr<MenuItem>>& getSubItems() const { return items_; }

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    void setOpacity(uint8_t opacity) override;
    void setColor(Color3B color) override;

    MenuItemToggle() = default;

  private:
    std::vector<RefPtr<MenuItem>> items_;
    size_t index_ = 0;
};

}  // namespace engine
