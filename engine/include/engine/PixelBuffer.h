// The bytes of a picture. Made without zeroing: whoever makes one writes every byte before anyone
// reads it (a decoder refuses a picture it could not fill). A file's header in front of its pixels
// can be dropped without moving them. Let go, the memory goes back to the allocator, which hands it
// to the next picture of about the same size (a pool of our own in front of it measured slower).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace eng {

class PixelBuffer {
public:
    using value_type = uint8_t;
    using size_type = size_t;
    using iterator = uint8_t*;
    using const_iterator = const uint8_t*;

    PixelBuffer() = default;
    // `size` bytes whose contents are unset until written.
    explicit PixelBuffer(size_t size);
    // A copy of bytes held elsewhere (small pictures made in code, tests).
    PixelBuffer(const uint8_t* bytes, size_t size);
    PixelBuffer(const std::vector<uint8_t>& bytes);
    PixelBuffer(std::initializer_list<uint8_t> bytes);
    PixelBuffer(const PixelBuffer& other);
    PixelBuffer& operator=(const PixelBuffer& other);
    PixelBuffer(PixelBuffer&& other) noexcept;
    PixelBuffer& operator=(PixelBuffer&& other) noexcept;
    ~PixelBuffer();

    uint8_t* data() { return _storage + _offset; }
    const uint8_t* data() const { return _storage + _offset; }
    size_t size() const { return _size; }
    bool empty() const { return _size == 0; }
    // Bytes held, the dropped head and the spare tail included (what the texture budget counts).
    size_t capacity() const { return _capacity; }
    uint8_t* begin() { return data(); }
    uint8_t* end() { return data() + _size; }
    const uint8_t* begin() const { return data(); }
    const uint8_t* end() const { return data() + _size; }
    uint8_t& operator[](size_t i) { return data()[i]; }
    const uint8_t& operator[](size_t i) const { return data()[i]; }

    // Keeps the `size` bytes that start `offset` bytes into the current ones, without moving them
    // (a file's header dropped in front of its pixels, the spare bytes of a decoder behind them).
    // Nothing changes when they do not lie within.
    void keep(size_t offset, size_t size);
    // Lets the bytes go; the buffer is empty after.
    void clear();
    std::vector<uint8_t> toVector() const { return std::vector<uint8_t>(begin(), end()); }

private:
    uint8_t* _storage = nullptr;
    size_t _capacity = 0;
    size_t _offset = 0;
    size_t _size = 0;
};

bool operator==(const PixelBuffer& a, const PixelBuffer& b);
bool operator==(const PixelBuffer& a, const std::vector<uint8_t>& b);

}  // namespace eng
