// Where things go on screens of every shape. The view is 720 to 960 points wide and 1280 high from
// 9:16 to 3:4; narrower frames show a 720-point-wide view of more height. What the toys are built
// around (the workshop, the belt, the signs, the arms, the box) stays in the 960 x 1280 design box
// centred in the view; the scenery continues past the box's top and bottom; what the child needs at
// hand always (the back button, the sound switches) follows the corners of the safe area; Santa and
// the characters come in from beyond the view's edges.
#pragma once

#include <string>

#include "engine/Types.h"

namespace eng {
class Node;
}

namespace ScreenLayout {

// The view (visible size) in points.
eng::Size view();
// The view less the platform's unsafe margins (cutout, system bars), in points.
eng::Rect safeArea();
// How far the view reaches past the centred design box at the top and at the bottom (0 from 9:16
// to 3:4, more on taller frames), in points.
float beyondDesignBox();
// A height given as a share of the design box (0 its bottom, 1 its top), in view points: where the
// belt, Santa and the arms' stops are, on every shape.
float boxHeight(float share);
// Adds the pictures that continue `picture` (a design-box-sized backdrop) past its top and bottom
// edges, behind it and its children. Either name may be empty.
void extendScenery(eng::Node* picture, const std::string& above, const std::string& below);
// A point `fromLeft` right of the safe area's left edge and `fromTop` below its top edge, in the
// space of `parent` (or of the screen when null).
eng::Vec2 topLeft(float fromLeft, float fromTop, const eng::Node* parent = nullptr);
// A point `fromRight` left of the safe area's right edge and `fromBottom` above its bottom edge.
eng::Vec2 bottomRight(float fromRight, float fromBottom, const eng::Node* parent = nullptr);

}  // namespace ScreenLayout
