/*
 * Holds a value that is null, text, a map or a list, with the type tag choosing which member
 * counts. Numbers and booleans are kept as text and parsed again on each read. The const readers
 * answer a mismatched type with an empty or zero result, while the mutable ones turn a null value
 * into an empty container first. Copies are deep: a copied map or list shares nothing with its
 * source.
 */
#include "engine/Value.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

namespace eng {

const Value Value::Null;

namespace {
const std::string kEmptyString;
const ValueMap kEmptyMap;
const ValueVector kEmptyVector;
}  // namespace

Value::Value(std::string text) : _type(Type::String), _string(std::move(text)) {}
// A null pointer becomes an empty string value, not a Null one.
Value::Value(const char* text) : _type(Type::String), _string(text ? text : "") {}
Value::Value(ValueMap map) : _type(Type::Map), _map(std::make_unique<ValueMap>(std::move(map))) {}
Value::Value(ValueVector vector)
    : _type(Type::Vector), _vector(std::make_unique<ValueVector>(std::move(vector))) {}

Value::Value(const Value& o) : _type(o._type), _string(o._string) {
    if (o._map) {
        _map = std::make_unique<ValueMap>(*o._map);
    }
    if (o._vector) {
        _vector = std::make_unique<ValueVector>(*o._vector);
    }
}

Value& Value::operator=(const Value& o) {
    if (this != &o) {
        // The copy is finished before the old contents go, so assigning a value from inside this
        // one's own map or list works, and a copy that throws leaves this value as it was.
        Value copy(o);
        *this = std::move(copy);
    }
    return *this;
}

Value::~Value() = default;

const std::string& Value::asString() const {
    return _type == Type::String ? _string : kEmptyString;
}

double Value::asDouble() const {
    return _type == Type::String ? std::strtod(_string.c_str(), nullptr) : 0.0;
}

float Value::asFloat() const {
    return static_cast<float>(asDouble());
}

int Value::asInt() const {
    return _type == Type::String ? std::atoi(_string.c_str()) : 0;
}

bool Value::asBool() const {
    if (_type != Type::String) {
        return false;
    }
    if (_string == "true" || _string == "yes") {
        return true;
    }
    // Other text counts as a whole number: "2" is true, while "0.5" and "True" both read as 0 and
    // are false.
    return std::atoi(_string.c_str()) != 0;
}

const ValueMap& Value::asValueMap() const {
    // The fallback is a shared static map, so the returned reference never points at a temporary.
    return _map ? *_map : kEmptyMap;
}

ValueMap& Value::mutableValueMap() {
    assert((_type == Type::Map || _type == Type::Null) &&
           "mutableValueMap() on a value that is not a dictionary");
    if (!_map) {
        *this = Value(ValueMap{});
    }
    return *_map;
}

const ValueVector& Value::asValueVector() const {
    return _vector ? *_vector : kEmptyVector;
}

ValueVector& Value::mutableValueVector() {
    assert((_type == Type::Vector || _type == Type::Null) &&
           "mutableValueVector() on a value that is not a list");
    if (!_vector) {
        *this = Value(ValueVector{});
    }
    return *_vector;
}

bool Value::operator==(const Value& o) const {
    if (_type != o._type) {
        return false;
    }
    switch (_type) {
        case Type::Null:
            return true;
        case Type::String:
            return _string == o._string;
        case Type::Map:
            return *_map == *o._map;
        case Type::Vector:
            return *_vector == *o._vector;
    }
    return false;
}

RefPtr<ValueObject> ValueObject::create(Value value) {
    return RefPtr<ValueObject>(new ValueObject(std::move(value)));
}

}  // namespace eng
