// A node holding buttons. It takes a touch only when the touch begins on an enabled, visible
// item (and then keeps it from everything behind); the item is selected while the touch stays on
// it and activated when the touch ends on it.
#pragma once

#include <vector>

#include "engine/scene/Node.h"
#include "engine/ui/MenuItem.h"

namespace engine {

class TouchOneByOneListener;
class Touch;

class Menu : public Node {
  public:
    static Menu* create();
    static Menu* create(const std::vector<MenuItem*>& items);
    template <typename... Items>
    static Menu* create(MenuItem* first, Items*... rest) {
        return create(std::vector<MenuItem*>{first, rest...});
    }
    bool init() override;
    bool init(const std::vector<MenuItem*>& items);

    // A disabled menu takes no touches at all.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // The item the touch in progress is on, if any.
    MenuItem* getSelectedItem() const { return selected_.get(); }

    void onExit() override;

    Menu() = default;

  private:
    // The front-most enabled, visible item whose bounding box holds the point (window points).
    MenuItem* itemAt(Vec2 location) const;
    bool touchBegan(Touch* touch);
    void touchMoved(Touch* touch);
    void touchEnded(Touch* touch);
    void touchCancelled(Touch* touch);

    bool enabled_ = true;
    bool tracking_ = false;
    RefPtr<MenuItem> selected_;  // kept alive even if removed while the touch is held
};

}  // namespace engine
