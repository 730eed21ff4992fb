// Slot pools behind Action::operator new / delete.
//
// Thousands of nodes each run a handful of actions, and a frame steps one or two of them a node.
// From malloc they come interleaved with everything else and carry a header each, so a frame
// touches many half-used cache lines. Here every size (in steps of 8 bytes) has its own pool:
// objects of one kind made one after another sit side by side, and a frame walks them as a few
// dense, sequential streams that the hardware prefetcher can follow.
//
// Freed slots go on a free list of their size and are reused first. Chunks are never returned:
// the number of live actions is bounded by what the game runs at once. Large actions (custom ones
// carrying big call-backs) go to the ordinary heap.
#include <cassert>
#include <cstdint>
#include <new>

#include "engine/Action.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define ENG_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define ENG_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define ENG_POOL_POISON(p, n) ((void)(p), (void)(n))
#define ENG_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace eng {

namespace {

constexpr std::size_t kGranule = 8;
constexpr std::size_t kLargest = 256;  // bigger objects use the ordinary heap
constexpr std::size_t kClasses = kLargest / kGranule;
constexpr std::size_t kChunkBytes = 16 * 1024;
constexpr std::size_t kChunkAlign = 64;  // a cache line, so 64-byte actions take exactly one

struct FreeSlot {
    FreeSlot* next;
};

struct SizeClass {
    FreeSlot* freeList;
    char* bump;  // next unused byte of the current chunk
    char* end;
};

// Trivially destructible and never freed: actions released by static destructors at exit still
// find their pool, and the chunks stay reachable (not leaks) for the leak checker.
constinit SizeClass gClasses[kClasses] = {};

std::size_t classIndex(std::size_t size) {
    return (size + kGranule - 1) / kGranule - 1;
}

}  // namespace

void* Action::operator new(std::size_t size) {
    if (size == 0 || size > kLargest) {
        return ::operator new(size);
    }
    const std::size_t index = classIndex(size);
    const std::size_t slot = (index + 1) * kGranule;
    SizeClass& c = gClasses[index];
    if (FreeSlot* s = c.freeList) {
        ENG_POOL_UNPOISON(s, slot);
        c.freeList = s->next;
        return s;
    }
    if (static_cast<std::size_t>(c.end - c.bump) < slot) {
        // Through operator new, so that allocation counters still see it; aligned by hand.
        auto raw = reinterpret_cast<std::uintptr_t>(::operator new(kChunkBytes + kChunkAlign));
        char* chunk = reinterpret_cast<char*>((raw + kChunkAlign - 1) & ~(kChunkAlign - 1));
        ENG_POOL_POISON(chunk, kChunkBytes);
        c.bump = chunk;
        c.end = chunk + kChunkBytes;
    }
    void* p = c.bump;
    c.bump += slot;
    ENG_POOL_UNPOISON(p, slot);
    return p;
}

void Action::operator delete(void* p, std::size_t size) noexcept {
    if (!p) {
        return;
    }
    if (size == 0 || size > kLargest) {
        ::operator delete(p);
        return;
    }
    const std::size_t index = classIndex(size);
    SizeClass& c = gClasses[index];
    auto* s = static_cast<FreeSlot*>(p);
    s->next = c.freeList;
    c.freeList = s;
    ENG_POOL_POISON(p, (index + 1) * kGranule);
}

}  // namespace eng
