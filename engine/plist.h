#pragma once
// XML property lists (the format sprite packers and particle editors export): dict, array, string,
// integer, real, true/false, data (base64), date (kept as text). Malformed input is read as far as it
// parses; nothing throws.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/geometry.h"

namespace engine {

class PlistValue {
  public:
    enum class Type { None, String, Integer, Real, Bool, Data, Date, Array, Dict };
    using Dict = std::map<std::string, PlistValue>;
    using Array = std::vector<PlistValue>;

    PlistValue() = default;
    static PlistValue makeString(std::string s, Type t = Type::String);
    static PlistValue makeInteger(long long v);
    static PlistValue makeReal(double v);
    static PlistValue makeBool(bool v);
    static PlistValue makeArray(Array a);
    static PlistValue makeDict(Dict d);

    Type type() const { return type_; }
    bool isNone() const { return type_ == Type::None; }
    bool isDict() const { return type_ == Type::Dict; }
    bool isArray() const { return type_ == Type::Array; }

    // Lenient conversions: numbers from strings and back, bools from "true"/"1"/non-zero numbers.
    std::string asString() const;
    double asDouble() const;
    float asFloat() const { return float(asDouble()); }
    int asInt() const;
    bool asBool() const;
    const Dict& asDict() const;
    const Array& asArray() const;

    // Member of a dict; a None value when absent or when this is not a dict.
    const PlistValue& operator[](const std::string& key) const;
    bool has(const std::string& key) const;

  private:
    Type type_ = Type::None;
    std::string text_;
    double number_ = 0;
    long long integer_ = 0;  // an <integer> exactly; number_ holds it as a double
    bool bool_ = false;
    std::shared_ptr<Array> array_;
    std::shared_ptr<Dict> dict_;
};

// Reads the root object; false (root None) when the text is not a property list.
bool parsePlist(const std::string& xml, PlistValue& root, std::string* error = nullptr);

// "{x,y}", "{w,h}" and "{{x,y},{w,h}}" as written by the packers; zeros for what does not parse.
Vec2 plistPoint(const std::string& s);
Size plistSize(const std::string& s);
Rect plistRect(const std::string& s);

// Base64 as used by <data>; skips whitespace, stops at the first invalid character.
std::string decodeBase64(const std::string& text);

}  // namespace engine
