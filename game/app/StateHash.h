// One number for the state of the game: two runs whose hashes agree second by second played the
// same game. It covers the globals (the kill counter included), the saved progress, every node
// of the running scene (place, turn, scale, tag, opacity, visibility, the sprite's frame, a
// label's text) and the running scene's physics bodies. Decorations (a player's hints and
// answers) and the player's options in the store are left out.
#pragma once

#include <cstdint>

namespace engine {
class Node;
}

class StateHash {
  public:
    static uint64_t compute();
    // The part of one node and everything under it.
    static uint64_t ofTree(const engine::Node* node);
};
