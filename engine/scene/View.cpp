// Headless view.
#include "engine/scene/View.h"

namespace engine {

// Builds an autoreleased view with no renderer, so getRenderer returns null until setRenderer
// supplies one.
HeadlessView* HeadlessView::create(const std::string& title, Size frameSize, float pixelScale) {
    auto* v = new HeadlessView();
    v->size_ = frameSize;
    v->pixelScale_ = pixelScale;
    v->retitle(title);
    v->autorelease();
    return v;
}

}  // namespace engine
