// The bar a loading screen shows while the files of the screen it opens are still on their way
// (a host that fetches content as the player goes, as the browser does): a decoration, so the
// state hash never sees it, and the loading scene's own white screen stays as it is.
#pragma once

#include "game/guide/Decoration.h"

class LoadingBar {
  public:
    static constexpr const char* kName = "loading bar";
    static constexpr int kZOrder = 10;
    // The bar's share of the screen's width and height, and its centre's height.
    static constexpr float kWidth = 0.5f;
    static constexpr float kHeight = 0.035f;
    static constexpr float kY = 0.3f;

    // An empty bar in the lower middle of `parent`, a full-screen layer.
    static Decoration* addTo(engine::Node* parent);
    // Fills a bar made here to `fFraction` (clamped to 0..1).
    static void setFraction(Decoration* pBar, float fFraction);
    // How full a bar made here is (0 for anything else).
    static float fractionOf(const Decoration* pBar);
};
