/*
 * Owns one heap block of bytes together with a window, an offset and a size, that says which part
 * of it counts as the content. Narrowing the window drops leading or trailing bytes without
 * copying. Copies allocate their own block, while moves hand the block over and leave the source
 * empty.
 */
#include "engine/PixelBuffer.h"

#include <cstring>
#include <utility>

namespace eng {

PixelBuffer::PixelBuffer(size_t size) {
    if (size > 0) {
        _storage = new uint8_t[size];  // not zeroed: the maker writes every byte
        _capacity = size;
        _size = size;
    }
}

PixelBuffer::PixelBuffer(const uint8_t* bytes, size_t size) : PixelBuffer(size) {
    if (size > 0) {
        std::memcpy(_storage, bytes, size);
    }
}

PixelBuffer::PixelBuffer(const std::vector<uint8_t>& bytes) : PixelBuffer(bytes.data(), bytes.size()) {}

PixelBuffer::PixelBuffer(std::initializer_list<uint8_t> bytes) : PixelBuffer(bytes.begin(), bytes.size()) {}

PixelBuffer::PixelBuffer(const PixelBuffer& other) : PixelBuffer(other.data(), other.size()) {}

PixelBuffer& PixelBuffer::operator=(const PixelBuffer& other) {
    // The copy is built in full before the old block is freed, so a failed allocation leaves this
    // buffer as it was.
    if (this != &other) {
        *this = PixelBuffer(other);
    }
    return *this;
}

PixelBuffer::PixelBuffer(PixelBuffer&& other) noexcept
    : _storage(std::exchange(other._storage, nullptr)),
      _capacity(std::exchange(other._capacity, 0)),
      _offset(std::exchange(other._offset, 0)),
      _size(std::exchange(other._size, 0)) {}

PixelBuffer& PixelBuffer::operator=(PixelBuffer&& other) noexcept {
    if (this != &other) {
        clear();
        _storage = std::exchange(other._storage, nullptr);
        _capacity = std::exchange(other._capacity, 0);
        _offset = std::exchange(other._offset, 0);
        _size = std::exchange(other._size, 0);
    }
    return *this;
}

PixelBuffer::~PixelBuffer() {
    clear();
}

void PixelBuffer::keep(size_t offset, size_t size) {
    // Written as a subtraction so that offset + size cannot overflow. With 100 bytes held,
    // keep(60, 40) is accepted, while keep(60, 41) changes nothing.
    if (offset <= _size && size <= _size - offset) {
        _offset += offset;
        _size = size;
    }
}

void PixelBuffer::clear() {
    // Frees from the start of the block, not of the window, since only that pointer came from
    // new[].
    delete[] _storage;
    _storage = nullptr;
    _capacity = 0;
    _offset = 0;
    _size = 0;
}

namespace {
bool sameBytes(const uint8_t* a, size_t aSize, const uint8_t* b, size_t bSize) {
    // Empty buffers may have null pointers, which must not reach memcmp.
    return aSize == bSize && (aSize == 0 || std::memcmp(a, b, aSize) == 0);
}
}  // namespace

bool operator==(const PixelBuffer& a, const PixelBuffer& b) {
    return sameBytes(a.data(), a.size(), b.data(), b.size());
}

bool operator==(const PixelBuffer& a, const std::vector<uint8_t>& b) {
    return sameBytes(a.data(), a.size(), b.data(), b.size());
}

}  // namespace eng
