// The save store: any bytes as its file. Opening never changes a readable file and sets an
// unreadable one aside byte for byte; values set afterwards read back from a second store
// opened on the same directory, and every entry the sets did not touch reads as before, the
// game's own and those of kinds it does not know.
#include <cstdint>
#include <filesystem>
#include <pugixml.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "engine/store/KeyValueStore.h"
#include "fuzz/FuzzSupport.h"

namespace {

using engine::KeyValueStore;

constexpr size_t kMaxKeys = 64;  // keys read back per input; enough to cover what varies

const fuzz::ScratchDir& scratch() {
    static const fuzz::ScratchDir dir;
    return dir;
}

// An entry of the file as any reader of it sees it: the element of its key's first entry and
// that element's text, whatever kind it is.
struct Seen {
    std::string key;
    std::string kind;
    std::string text;
    bool operator==(const Seen&) const = default;
};

// The file's entries in file order, read the way the store reads them.
std::vector<Seen> entriesOf(const std::string& bytes) {
    pugi::xml_document doc;
    std::vector<Seen> seen;
    if (!doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_comments))
        return seen;
    const pugi::xml_node root = doc.child("store");
    for (pugi::xml_node n = root.first_child(); n && seen.size() < kMaxKeys; n = n.next_sibling())
        if (pugi::xml_attribute key = n.attribute("key")) {
            // An element's key is its first key attribute; a second one names nothing.
            pugi::xml_node first = root.first_child();
            while (std::string(first.attribute("key").value()) != key.value())
                first = first.next_sibling();
            seen.push_back({key.value(), first.name(), first.child_value()});
        }
    return seen;
}

struct Reading {
    int number;
    bool flag;
    bool operator==(const Reading&) const = default;
};

// Defaults no real entry gives both of, so a value read and a default read differ.
Reading readKey(const KeyValueStore& store, const std::string& key) {
    return {store.getInteger(key, -424242), store.getBool(key, true)};
}

uint32_t hashOf(const std::string& bytes) {
    uint32_t h = 2166136261u;
    for (unsigned char c : bytes)
        h = (h ^ c) * 16777619u;
    return h;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::setSilent(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const fuzz::ScratchDir& dir = scratch();
    dir.clear();
    const std::string file = dir.file(KeyValueStore::kFileName);
    fuzz::writeFile(file, bytes);
    const std::vector<Seen> before = entriesOf(bytes);
    std::vector<std::string> keys;
    for (const Seen& e : before)
        keys.push_back(e.key);

    // Sets in order: the first entry's key becomes an integer whatever it was, then two keys of
    // the store's own; the last set of a key is what it must hold.
    const uint32_t h = hashOf(bytes);
    std::vector<std::pair<std::string, Reading>> expected;
    std::vector<std::pair<std::string, Reading>> untouched;
    {
        KeyValueStore store(dir.path().string());
        const bool setAside = !std::filesystem::exists(file);
        if (setAside)
            fuzz::check(fuzz::readFile(file + ".corrupt-1") == bytes,
                        "an unreadable file is kept byte for byte");
        else
            fuzz::check(fuzz::readFile(file) == bytes, "opening leaves a readable file as it is");

        for (const std::string& key : keys)
            untouched.emplace_back(key, readKey(store, key));
        auto setNumber = [&](const std::string& key, int value) {
            store.setInteger(key, value);
            expected.emplace_back(key, Reading{value, true});
        };
        if (!keys.empty()) setNumber(keys.front(), static_cast<int>(h >> 1));
        setNumber("fuzz.number", static_cast<int>(h) - 7);
        store.setBool("fuzz.flag", (h & 1) != 0);
        expected.emplace_back("fuzz.flag", Reading{-424242, (h & 1) != 0});
        fuzz::check(store.flush(), "the store writes its file");
    }

    KeyValueStore again(dir.path().string());
    fuzz::check(std::filesystem::exists(file), "the rewritten file reads back");
    for (const auto& [key, reading] : expected) {
        Reading last = reading;
        for (const auto& [laterKey, laterReading] : expected)
            if (laterKey == key) last = laterReading;
        fuzz::check(readKey(again, key) == last, "a value set reads back after reopening");
    }
    auto wasSet = [&](const std::string& key) {
        for (const auto& e : expected)
            if (e.first == key) return true;
        return false;
    };
    for (const auto& [key, reading] : untouched)
        if (!wasSet(key))
            fuzz::check(readKey(again, key) == reading, "entries left alone survive a rewrite");
    // Entries of kinds the game does not read (a later version's) keep their text as well.
    const std::vector<Seen> after = entriesOf(fuzz::readFile(file));
    for (const Seen& e : before) {
        if (wasSet(e.key)) continue;
        bool kept = false;
        for (const Seen& a : after)
            kept = kept || a == e;
        fuzz::check(kept, "entries of any kind left alone keep their text");
    }
    engine::ContentError::reset();
    return 0;
}
