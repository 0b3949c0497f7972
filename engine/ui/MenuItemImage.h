// A button made from picture files: normal, pressed and (optionally) disabled.
#pragma once

#include <string>

#include "engine/ui/MenuItemSprite.h"

namespace engine {

// Adds only construction from file names to MenuItemSprite: init loads the sprites and passes them
// to the base class, whose image slots and state handling then serve the button unchanged, so no
// state is kept here.
class MenuItemImage : public MenuItemSprite {
  public:
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 Callback callback);
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 const std::string& disabledFile, Callback callback);
    bool init(const std::string& normalFile, const std::string& selectedFile,
              const std::string& disabledFile, Callback callback);

    MenuItemImage() = default;
};

}  // namespace engine
