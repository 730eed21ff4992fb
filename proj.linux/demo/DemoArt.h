// The demo's pictures, drawn in code: a small sheet of round shapes, so the demo needs no files.
#pragma once

#include "engine/Ref.h"
#include "engine/Texture2D.h"
#include "engine/Types.h"

namespace demo {

// Cells of the 256 x 256 sheet, 128 points each, top-left origin.
enum class Cell { Ball = 0, Star = 1, Gift = 2, Flake = 3 };

// The sheet texture (premultiplied alpha), made once.
eng::RefPtr<eng::Texture2D> sheetTexture();
// A soft round dot for particles (straight alpha), made once.
eng::RefPtr<eng::Texture2D> dotTexture();
// The cell's rectangle in texture pixels (origin top-left).
eng::Rect cellRect(Cell cell);

}  // namespace demo
