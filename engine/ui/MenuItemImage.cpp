// Picture-file buttons.
#include "engine/ui/MenuItemImage.h"

#include "engine/sprites/Sprite.h"

namespace engine {

// Turns picture file names into sprites and hands them to MenuItemSprite, which does the drawing
// and state switching. Both create overloads end in the four-argument init, the shorter one
// without a disabled picture.
MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     Callback callback) {
    return create(normalFile, selectedFile, "", std::move(callback));
}

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     const std::string& disabledFile, Callback callback) {
    return makeAutoreleased<MenuItemImage>(normalFile, selectedFile, disabledFile,
                                           std::move(callback));
}

bool MenuItemImage::init(const std::string& normalFile, const std::string& selectedFile,
                         const std::string& disabledFile, Callback callback) {
    // An empty name becomes a null image instead of a sprite, which getShownImage in the base
    // class answers with the normal picture.
    Node* selected = selectedFile.empty() ? nullptr : Sprite::create(selectedFile);
    Node* disabled = disabledFile.empty() ? nullptr : Sprite::create(disabledFile);
    return MenuItemSprite::init(Sprite::create(normalFile), selected, disabled,
                                std::move(callback));
}

}  // namespace engine
