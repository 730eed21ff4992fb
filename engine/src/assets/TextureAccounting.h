// What every live texture holds in pixels, kept by Texture2D and reported by TextureCache.
#pragma once

#include <cstddef>

namespace eng::textureAccounting {

// Called by each texture as it is made and destroyed.
void add(size_t bytes);
void remove(size_t bytes);

size_t residentBytes();
size_t peakBytes();
// The peak starts again from what is resident now.
void resetPeak();

}  // namespace eng::textureAccounting
