// The save store: any bytes as its file. Opening never changes a readable file and sets an
// unreadable one aside byte for byte; values set afterwards read back from a second store
// opened on the same directory, and every entry the sets did not touch reads as before.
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

// The keys of the file's entries in file order, read the way the store reads them.
std::vector<std::string> keysOf(const std::string& bytes) {
    pugi::xml_document doc;
    std::vector<std::string> keys;
    if (!doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_comments))
        return keys;
    for (pugi::xml_node n = doc.child("store").first_child(); n && keys.size() < kMaxKeys;
         n = n.next_sibling())
        if (pugi::xml_attribute key = n.attribute("key")) keys.push_back(key.value());
    return keys;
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
    const std::vector<std::string> keys = keysOf(bytes);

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
    for (const auto& [key, reading] : untouched) {
        bool set = false;
        for (const auto& e : expected)
            set = set || e.first == key;
        if (!set)
            fuzz::check(readKey(again, key) == reading, "entries left alone survive a rewrite");
    }
    engine::ContentError::reset();
    return 0;
}
