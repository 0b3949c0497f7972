// XML property list reader on pugixml.
#include "engine/content/PropertyList.h"

#include <pugixml.hpp>

#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

// Converts one element and, by recursion, everything below it. *out must be a fresh Value, since
// entries and items are appended. On failure *error holds the reason and *out may be half filled,
// which readDocument deals with by resetting the root.
bool readValue(const pugi::xml_node& node, PropertyList::Value* out, std::string* error) {
    using Type = PropertyList::Value::Type;
    const char* name = node.name();
    if (std::strcmp(name, "dict") == 0) {
        out->type = Type::Dictionary;
        std::string key;
        bool haveKey = false;
        // Keys and values are siblings in the file, so the last key read is held until the next
        // element supplies its value. Of two keys in a row the later one wins, and a key with no
        // value after it is dropped.
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            if (std::strcmp(child.name(), "key") == 0) {
                key = child.text().get();
                haveKey = true;
                continue;
            }
            if (!haveKey) {
                *error = std::string("a <") + child.name() + "> without a <key> in a <dict>";
                return false;
            }
            PropertyList::Value value;
            if (!readValue(child, &value, error)) return false;
            out->entries.push_back({std::move(key), std::move(value)});
            // The key's text was moved into the entry, so a further value must bring its own key.
            haveKey = false;
        }
        return true;
    }
    if (std::strcmp(name, "array") == 0) {
        out->type = Type::Array;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            PropertyList::Value value;
            if (!readValue(child, &value, error)) return false;
            out->items.push_back(std::move(value));
        }
        return true;
    }
    struct Scalar {
        const char* tag;
        Type type;
    };
    static const Scalar scalars[] = {{"string", Type::String},
                                     {"integer", Type::Integer},
                                     {"real", Type::Real},
                                     {"date", Type::Date},
                                     {"data", Type::Data}};
    for (const Scalar& s : scalars) {
        if (std::strcmp(name, s.tag) == 0) {
            out->type = s.type;
            out->text = node.text().get();
            return true;
        }
    }
    if (std::strcmp(name, "true") == 0 || std::strcmp(name, "false") == 0) {
        out->type = Type::Boolean;
        out->boolean = name[0] == 't';
        return true;
    }
    *error = std::string("unknown element <") + name + ">";
    return false;
}

}  // namespace

// Scans in file order, so for a duplicated key the first entry is found although all are stored.
// Values that are not dictionaries have no entries and give nullptr.
const PropertyList::Value* PropertyList::Value::find(const std::string& key) const {
    for (const auto& [k, v] : entries)
        if (k == key) return &v;
    return nullptr;
}

std::string PropertyList::Value::asString(const std::string& fallback) const {
    return type == Type::String ? text : fallback;
}

// Strings are accepted as well as numbers, and just the leading number is read: "12px" gives 12,
// while "px" or empty text gives the fallback.
double PropertyList::Value::asNumber(double fallback) const {
    if (type != Type::Integer && type != Type::Real && type != Type::String) return fallback;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    return end == text.c_str() ? fallback : v;
}

bool PropertyList::Value::asBool(bool fallback) const {
    if (type == Type::Boolean) return boolean;
    if (type == Type::Integer) return asNumber() != 0;
    return fallback;
}

bool PropertyList::loadFile(const std::string& path, std::string* error) {
    pugi::xml_document doc;
    return readDocument(doc, doc.load_file(path.c_str()), error);
}

bool PropertyList::loadString(const std::string& xml, std::string* error) {
    pugi::xml_document doc;
    return readDocument(doc, doc.load_buffer(xml.data(), xml.size()), error);
}

// Shared end of both loaders. The old root is cleared first, so after any failure root() is an
// empty value of type None, never the previous list or part of the new one. Values copy their
// text, so they outlive the XML document, which is local to the loader.
bool PropertyList::readDocument(const pugi::xml_document& doc, const pugi::xml_parse_result& parsed,
                                std::string* error) {
    root_ = Value{};
    if (!parsed) {
        *error = std::string("not XML: ") + parsed.description();
        return false;
    }
    pugi::xml_node top;
    // Takes the first element under <plist>, passing over comments. If <plist> is absent, pugixml
    // gives a null node, the loop ends at once and top stays empty.
    for (pugi::xml_node n = doc.child("plist").first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_element) {
            top = n;
            break;
        }
    }
    if (!top) {
        *error = "no <plist> with a value";
        return false;
    }
    if (readValue(top, &root_, error)) return true;
    root_ = Value{};
    return false;
}

// Scans for number starts and skips all else, so braces and commas are not checked:
// "{{1,2},{3,4}}" yields 1, 2, 3, 4. A sign or dot with no number after it fails. out needs room
// for count values and may be partly written when the result is false.
bool PropertyList::parseNumbers(const std::string& text, float* out, int count) {
    int found = 0;
    const char* p = text.c_str();
    while (*p) {
        if (*p == '-' || *p == '+' || *p == '.' || (*p >= '0' && *p <= '9')) {
            char* end = nullptr;
            const float v = std::strtof(p, &end);
            if (end == p) return false;
            // One number too many is refused before it is stored, which keeps writes within count.
            if (found == count) return false;
            out[found++] = v;
            p = end;
        } else {
            ++p;
        }
    }
    return found == count;
}

// Parses into a local array first, so *out is untouched on failure; parseSize and parseRect do the
// same.
bool PropertyList::parseVec2(const std::string& text, Vec2* out) {
    float v[2];
    if (!parseNumbers(text, v, 2)) return false;
    *out = {v[0], v[1]};
    return true;
}

bool PropertyList::parseSize(const std::string& text, Size* out) {
    float v[2];
    if (!parseNumbers(text, v, 2)) return false;
    *out = {v[0], v[1]};
    return true;
}

bool PropertyList::parseRect(const std::string& text, Rect* out) {
    float v[4];
    if (!parseNumbers(text, v, 4)) return false;
    *out = Rect(v[0], v[1], v[2], v[3]);
    return true;
}

}  // namespace engine
