// Sprite buttons.
#include "engine/ui/MenuItemSprite.h"

namespace engine {

namespace {
// Keeps up to three child nodes, one for each look of a button, and shows one at a time. Every
// setter that changes an image or a state flag ends in updateImages, which asks getShownImage for
// the right node and hides the others. Opacity and colour are passed on to all the images, hidden
// ones included, so a later switch of state shows the same tint.
enum ImageTag { kNormalTag = 1, kSelectedTag, kDisabledTag };
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Callback callback) {
    return create(normal, selected, nullptr, std::move(callback));
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled,
                                       Callback callback) {
    return makeAutoreleased<MenuItemSprite>(normal, selected, disabled, std::move(callback));
}

bool MenuItemSprite::init(Node* normal, Node* selected, Node* disabled, Callback callback) {
    if (!MenuItem::init(std::move(callback))) return false;
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

void MenuItemSprite::replaceImage(Node*& slot, Node* image, int tag) {
    // Setting the same node again must stop here: removing it first could drop the last reference
    // to it before it is added back.
    if (slot == image) return;
    if (slot) removeChild(slot, true);
    slot = image;
    if (image) {
        addChild(image, 0, tag);
        // The images fill the item from its lower left corner.
        image->setAnchorPoint({0, 0});
        image->setPosition(0, 0);
    }
    updateImages();
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(normal_, image, kNormalTag);
    // Only the normal image sizes the button, so the area Menu::itemAt tests stays the same while
    // another image shows. A null image leaves the former size.
    if (normal_) setContentSize(normal_->getContentSize());
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replaceImage(selectedImage_, image, kSelectedTag);
}

void MenuItemSprite::setDisabledImage(Node* image) {
    replaceImage(disabled_, image, kDisabledTag);
}

Node* MenuItemSprite::getShownImage() const {
    // A disabled button without a disabled image falls through to the normal one, even if it is
    // still marked selected, because the next test requires enabled_.
    if (!enabled_ && disabled_) return disabled_;
    if (enabled_ && selected_ && selectedImage_) return selectedImage_;
    return normal_;
}

void MenuItemSprite::updateImages() {
    Node* shown = getShownImage();
    for (Node* image : {normal_, selectedImage_, disabled_})
        if (image) image->setVisible(image == shown);
}

void MenuItemSprite::selected() {
    // The base call comes first because updateImages reads the flag it sets.
    MenuItem::selected();
    updateImages();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImages();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImages();
}

void MenuItemSprite::setOpacity(uint8_t opacity) {
    MenuItem::setOpacity(opacity);
    for (Node* image : {normal_, selectedImage_, disabled_})
        if (image) image->setOpacity(opacity);
}

void MenuItemSprite::setColor(Color3B color) {
    MenuItem::setColor(color);
    for (Node* image : {normal_, selectedImage_, disabled_})
        if (image) image->setColor(color);
}

}  // namespace engine
