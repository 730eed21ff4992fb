// A value read from a property list: nothing, text, a dictionary (text -> value) or a list. Every
// leaf is text: numbers and flags stay as they were written (<true/> reads "1", <false/> reads "0"),
// and the as...() readers convert on demand the way strtod and atoi do.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Ref.h"

namespace eng {

class Value;
// Keys kept sorted, so walking a dictionary is the same on every machine.
using ValueMap = std::map<std::string, Value>;
using ValueVector = std::vector<Value>;

class Value {
public:
    enum class Type { Null, String, Map, Vector };

    // The null value.
    Value() = default;
    // A text leaf.
    Value(std::string text);
    Value(const char* text);
    // A dictionary.
    Value(ValueMap map);
    // A list.
    Value(ValueVector vector);
    Value(const Value& o);
    Value(Value&& o) noexcept = default;
    Value& operator=(const Value& o);
    Value& operator=(Value&& o) noexcept = default;
    ~Value();

    Type getType() const { return _type; }
    bool isNull() const { return _type == Type::Null; }
    bool isString() const { return _type == Type::String; }
    bool isMap() const { return _type == Type::Map; }
    bool isVector() const { return _type == Type::Vector; }

    // The text of a leaf; empty for anything else.
    const std::string& asString() const;
    // The text read as by strtod (0 when it is not a number or not a leaf).
    float asFloat() const;
    double asDouble() const;
    // The text read as by atoi (0 when it is not a number or not a leaf).
    int asInt() const;
    // True when the text is a non-zero integer or "true"/"yes".
    bool asBool() const;
    // The dictionary; an empty one when this is not a dictionary.
    const ValueMap& asValueMap() const;
    // The dictionary to change; a null value becomes an empty dictionary first. Asserts on other types
    // (reading code uses asValueMap, which never fails).
    ValueMap& mutableValueMap();
    // The list; an empty one when this is not a list.
    const ValueVector& asValueVector() const;
    // The list to change; a null value becomes an empty list first. Asserts on other types.
    ValueVector& mutableValueVector();

    // Deep equality (same type, same text or same entries).
    bool operator==(const Value& o) const;
    bool operator!=(const Value& o) const { return !(*this == o); }

    static const Value Null;

private:
    Type _type = Type::Null;
    std::string _string;
    std::unique_ptr<ValueMap> _map;
    std::unique_ptr<ValueVector> _vector;
};

// A value behind a counted reference, for holders that share one (a parsed file kept by several
// readers, a node's user object).
class ValueObject : public Ref {
public:
    // A new counted value.
    static RefPtr<ValueObject> create(Value value = Value());
    const Value& getValue() const { return _value; }
    Value& getValue() { return _value; }

private:
    explicit ValueObject(Value v) : _value(std::move(v)) {}
    Value _value;
};

}  // namespace eng
