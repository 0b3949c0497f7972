// A plain node the state hash passes over.
#include "game/guide/Decoration.h"

Decoration* Decoration::create() {
    Decoration* pDecoration = engine::makeAutoreleased<Decoration>();
    // Fading a decoration fades all it shows.
    pDecoration->setCascadeOpacityEnabled(true);
    return pDecoration;
}

Decoration* Decoration::addTo(engine::Node* parent, int nZ) {
    Decoration* pDecoration = create();
    parent->addChild(pDecoration, nZ);
    return pDecoration;
}
