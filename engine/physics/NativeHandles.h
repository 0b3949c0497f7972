// Opaque handles for the physics library's objects. Only engine sources that include the
// library look inside them; the headers the game reads never name a library type.
#pragma once

namespace engine::native {

struct Space;
struct Body;
struct Shape;
struct Constraint;

// Round trip between a handle and the library's own type (used by engine sources only).
template <typename To, typename From>
To* as(From* handle) {
    return reinterpret_cast<To*>(handle);
}

}  // namespace engine::native
