// A button of a menu: a node that is selected while a touch is held on it and runs its callback
// when that touch ends on it. Subclasses decide what selected and disabled look like.
#pragma once

#include <functional>

#include "engine/scene/Node.h"

namespace engine {

class MenuItem : public Node {
  public:
    // The item itself is passed as the sender.
    using Callback = std::function<void(Node* sender)>;

    static MenuItem* create(Callback callback);
    bool init() override;
    bool init(Callback callback);

    // Runs the callback when the item is enabled.
    virtual void activate();
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }
    void setCallback(Callback callback) { callback_ = std::move(callback); }

    MenuItem() = default;

  protected:
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

}  // namespace engine
