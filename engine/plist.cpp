#include "engine/plist.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {
// Fallbacks returned by reference when a lookup or conversion has nothing to give, so
// root["a"]["b"] works even when "a" is absent.
const PlistValue kNone;
const PlistValue::Dict kEmptyDict;
const PlistValue::Array kEmptyArray;

PlistValue readNode(const pugi::xml_node& n, int depth);

// Pairs each value with the key element before it. A value without a key is dropped, of two keys
// in a row the second counts, and a repeated key keeps its last value.
PlistValue readDict(const pugi::xml_node& n, int depth) {
    PlistValue::Dict d;
    std::string key;
    bool haveKey = false;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        if (std::strcmp(c.name(), "key") == 0) {
            key = c.child_value();
            haveKey = true;
        } else if (haveKey) {
            d[key] = readNode(c, depth + 1);
            haveKey = false;
        }
    }
    return PlistValue::makeDict(std::move(d));
}

PlistValue readNode(const pugi::xml_node& n, int depth) {
    if (depth > 64) return {};  // deeper than any real file: refuse rather than overflow the stack
    const char* name = n.name();
    if (!std::strcmp(name, "dict")) return readDict(n, depth);
    if (!std::strcmp(name, "array")) {
        PlistValue::Array a;
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element) a.push_back(readNode(c, depth + 1));
        return PlistValue::makeArray(std::move(a));
    }
    if (!std::strcmp(name, "string")) return PlistValue::makeString(n.child_value());
    // Text without leading digits gives 0, and numbers beyond the range of long long are pinned to
    // its limits by strtoll.
    if (!std::strcmp(name, "integer"))
        return PlistValue::makeInteger(std::strtoll(n.child_value(), nullptr, 10));
    if (!std::strcmp(name, "real")) return PlistValue::makeReal(std::strtod(n.child_value(), nullptr));
    if (!std::strcmp(name, "true")) return PlistValue::makeBool(true);
    if (!std::strcmp(name, "false")) return PlistValue::makeBool(false);
    if (!std::strcmp(name, "data"))
        return PlistValue::makeString(decodeBase64(n.child_value()), PlistValue::Type::Data);
    if (!std::strcmp(name, "date")) return PlistValue::makeString(n.child_value(), PlistValue::Type::Date);
    return {};
}
}  // namespace

PlistValue PlistValue::makeString(std::string s, Type t) {
    PlistValue v;
    v.type_ = t;
    v.text_ = std::move(s);
    return v;
}
PlistValue PlistValue::makeInteger(long long i) {
    PlistValue v;
    v.type_ = Type::Integer;
    v.integer_ = i;
    v.number_ = double(i);
    return v;
}
PlistValue PlistValue::makeReal(double d) {
    PlistValue v;
    v.type_ = Type::Real;
    v.number_ = d;
    return v;
}
PlistValue PlistValue::makeBool(bool b) {
    PlistValue v;
    v.type_ = Type::Bool;
    v.bool_ = b;
    return v;
}
PlistValue PlistValue::makeArray(Array a) {
    PlistValue v;
    v.type_ = Type::Array;
    v.array_ = std::make_shared<Array>(std::move(a));
    return v;
}
PlistValue PlistValue::makeDict(Dict d) {
    PlistValue v;
    v.type_ = Type::Dict;
    v.dict_ = std::make_shared<Dict>(std::move(d));
    return v;
}

std::string PlistValue::asString() const {
    switch (type_) {
        case Type::String:
        case Type::Data:
        case Type::Date:
            return text_;
        case Type::Integer:
            // Kept as read: 2^63 - 1 as a double is 2^63, which no long long holds.
            return std::to_string(integer_);
        case Type::Real: {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%g", number_);
            return buf;
        }
        case Type::Bool:
            return bool_ ? "true" : "false";
        default:
            return {};
    }
}

double PlistValue::asDouble() const {
    switch (type_) {
        case Type::Integer:
        case Type::Real:
            return number_;
        case Type::Bool:
            return bool_ ? 1 : 0;
        case Type::String:
            return std::strtod(text_.c_str(), nullptr);
        default:
            return 0;
    }
}

int PlistValue::asInt() const {
    double d = asDouble();
    if (std::isnan(d)) return 0;
    if (d > 2147483647.0) return 2147483647;
    if (d < -2147483648.0) return -2147483647 - 1;
    return int(d);
}

bool PlistValue::asBool() const {
    switch (type_) {
        case Type::Bool:
            return bool_;
        case Type::Integer:
        case Type::Real:
            return number_ != 0;
        case Type::String:
            // The words match by exact case, so "yes" is false; "1" or "2" is true through the
            // numeric reading.
            return text_ == "true" || text_ == "YES" || std::strtod(text_.c_str(), nullptr) != 0;
        default:
            return false;
    }
}

const PlistValue::Dict& PlistValue::asDict() const {
    return dict_ ? *dict_ : kEmptyDict;
}
const PlistValue::Array& PlistValue::asArray() const {
    return array_ ? *array_ : kEmptyArray;
}

const PlistValue& PlistValue::operator[](const std::string& key) const {
    if (!dict_) return kNone;
    auto it = dict_->find(key);
    return it == dict_->end() ? kNone : it->second;
}

bool PlistValue::has(const std::string& key) const {
    return dict_ && dict_->count(key);
}

bool parsePlist(const std::string& xml, PlistValue& root, std::string* error) {
    // Cleared first so that a failed parse does not leave the caller's old tree in place.
    root = PlistValue();
    pugi::xml_document doc;
    pugi::xml_parse_result res = doc.load_buffer(xml.data(), xml.size());
    // A truncated file still gives the part that parsed.
    pugi::xml_node top = doc.child("plist");
    if (!top) {
        if (error) *error = res ? "no <plist> element" : res.description();
        return false;
    }
    // The first element inside plist is the root; later siblings are ignored.
    for (pugi::xml_node c = top.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        root = readNode(c, 0);
        break;
    }
    // A damaged file can return true and still set the error text, because the part that parsed is
    // kept. Callers that need a complete file must look at both.
    if (!res && error) *error = res.description();
    return !root.isNone();
}

namespace {
// Numbers in order of appearance inside braces: "{{1,2},{3,4}}" -> 1 2 3 4.
int numbers(const std::string& s, float* out, int max) {
    int n = 0;
    const char* p = s.c_str();
    while (*p && n < max) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            double v = std::strtod(p, &end);
            // A sign or dot with no number after it consumes nothing, so step past it or the loop
            // would never advance.
            if (end == p) {
                ++p;
                continue;
            }
            out[n++] = float(v);
            p = end;
        } else {
            ++p;
        }
    }
    return n;
}
}  // namespace

Vec2 plistPoint(const std::string& s) {
    float v[2] = {0, 0};
    // All or nothing: "{5}" gives a zero point, not (5, 0). In "{1,2,3}" the third number is not
    // read.
    if (numbers(s, v, 2) < 2) return {};
    return {v[0], v[1]};
}

Size plistSize(const std::string& s) {
    float v[2] = {0, 0};
    if (numbers(s, v, 2) < 2) return {};
    return {v[0], v[1]};
}

Rect plistRect(const std::string& s) {
    float v[4] = {0, 0, 0, 0};
    // The order is x, y, width, height, and all four must be there.
    if (numbers(s, v, 4) < 4) return {};
    return {v[0], v[1], v[2], v[3]};
}

std::string decodeBase64(const std::string& text) {
    auto val = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::string out;
    out.reserve(text.size() * 3 / 4);
    unsigned acc = 0;
    int bits = 0;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c == '=') break;
        int v = val(c);
        if (v < 0) break;
        // Each character adds six bits, and a byte leaves from the top once eight are waiting. For
        // "TW" the values are 19 and 22, so acc is 1238 with 12 bits; shifting by 4 gives 77, 'M',
        // and 4 bits stay for the next character. Bits left over at the end are dropped, so
        // missing padding does no harm.
        acc = (acc << 6) | unsigned(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(char((acc >> bits) & 0xff));
        }
    }
    return out;
}

}  // namespace engine
