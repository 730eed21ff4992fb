// What every live texture holds in pixels, kept by Texture2D and reported by TextureCache.
#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace eng::textureAccounting {

// Called by each texture as it is made and destroyed.
void add(size_t bytes);
void remove(size_t bytes);

size_t residentBytes();
size_t peakBytes();
// The peak starts again from what is resident now.
void resetPeak();

// Called as a texture's file is decoded (by the cache, its worker or a read-back); any thread.
void countDecode(const std::string& path);
std::map<std::string, size_t> decodeCounts();

}  // namespace eng::textureAccounting
