// A reader for XML property lists (the frame lists that texture packers write): dictionaries,
// arrays, strings, numbers and booleans, plus the "{{x,y},{w,h}}" strings they use for geometry.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Geometry.h"

namespace pugi {
class xml_document;
struct xml_parse_result;
}  // namespace pugi

namespace engine {

class PropertyList {
  public:
    struct Value {
        enum class Type { None, String, Integer, Real, Boolean, Date, Data, Dictionary, Array };
        struct Entry;  // a dictionary's key and value; a struct since Value is incomplete here
        Type type = Type::None;
        std::string text;  // strings, numbers as written, dates, data
        bool boolean = false;
        std::vector<Entry> entries;  // dictionaries, in file order
        std::vector<Value> items;    // arrays

        // Dictionary lookup by key; nullptr when absent or when this is not a dictionary.
        const Value* find(const std::string& key) const;
        bool isDictionary() const { return type == Type::Dictionary; }
        // Conversions that fall back to the default when the value has another type.
        std::string asString(const std::string& fallback = "") const;
        double asNumber(double fallback = 0) const;
        bool asBool(bool fallback = false) const;
    };

    // Reads a file; false with a one-line reason in *error when it is not a property list.
    bool loadFile(const std::string& path, std::string* error);
    bool loadString(const std::string& xml, std::string* error);
    const Value& root() const { return root_; }

    // The numbers of a geometry string in order: "{1,2}" gives 2, "{{1,2},{3,4}}" gives 4.
    // False unless exactly `count` numbers are present.
    static bool parseNumbers(const std::string& text, float* out, int count);
    static bool parseVec2(const std::string& text, Vec2* out);
    static bool parseSize(const std::string& text, Size* out);
    static bool parseRect(const std::string& text, Rect* out);

  private:
    bool readDocument(const pugi::xml_document& doc, const pugi::xml_parse_result& parsed,
                      std::string* error);
    Value root_;
};

struct PropertyList::Value::Entry {
    std::string first;  // the key
    Value second;
};

}  // namespace engine
