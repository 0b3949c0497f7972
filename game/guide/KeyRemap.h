// The host's part in the options screen's key bindings: which keys and pad buttons each key
// action has, and a way to give an action a new one. The game never sees a real key: the host
// lists the bindings by their names and takes the player's next press itself.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/flow/KeyControls.h"

class KeyRemap {
  public:
    struct Binding {
        KeyAction action;
        std::string name;     // the action's name in the key file ("combo")
        std::string keys;     // its keys' names, "C, K"; empty when it has none
        std::string buttons;  // its pad buttons' names, "x"
    };

    class Host {
      public:
        virtual ~Host() = default;
        virtual std::vector<Binding> bindings() const = 0;
        // The player's next key or pad button press is bound to `action` (a key replaces the
        // action's keys, a button its buttons; taken from whatever action had it) and kept for
        // the next launch; Escape or a touch leaves everything as it was. Either way `done` is
        // told, with words for the screen, and the press goes no further.
        virtual void listen(KeyAction action, std::function<void(const std::string&)> done) = 0;
        // No press is awaited any more (the screen closed).
        virtual void stopListening() = 0;
    };

    // The host's service, or nullptr where keys cannot be changed (no keys, tests).
    static void install(Host* pHost);
    static Host* host();
};
