// A walk over a list of sprites whose visits may change the list: it visits, in order, the
// entries the list holds when the walk starts, skipping any taken off the list before its turn
// (so a removal never skips or repeats the entry after it); entries added during the walk wait
// for the next walk. The walk's copy lives in the walker and keeps its room, so a walk done every
// frame allocates nothing once the list has been as long before. One walker serves one walk at a
// time: a walk nested in another needs a walker of its own.
#pragma once

#include <algorithm>
#include <cassert>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/sprites/Sprite.h"

class SpriteWalk {
  public:
    using SpriteList = std::vector<engine::RefPtr<engine::Sprite>>;

    // Calls visit(sprite) for each entry as above until one returns true; says whether one did.
    template <typename Visit>
    bool over(const SpriteList& list, Visit visit) {
        assert(vecCopy.empty() && "a walker already walking");
        vecCopy.assign(list.begin(), list.end());
        bool bStopped = false;
        for (const engine::RefPtr<engine::Sprite>& pEntry : vecCopy) {
            if (!listed(list, pEntry.get())) continue;
            if (visit(pEntry.get())) {
                bStopped = true;
                break;
            }
        }
        // The copy's references go here: a removed entry may be freed now.
        vecCopy.clear();
        return bStopped;
    }

  private:
    static bool listed(const SpriteList& list, const engine::Sprite* pSprite) {
        return std::any_of(
            list.begin(), list.end(),
            [pSprite](const engine::RefPtr<engine::Sprite>& p) { return p.get() == pSprite; });
    }

    SpriteList vecCopy;
};
