// What letting go of a part does: on task 1's drop areas, on task 2's place, on task 4's box. Judging
// changes nothing, so the screens, the autoplay, the hint and the tests all ask the same rule; only the
// screen applies an answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "Config/SuccessArea.h"
#include "engine/Types.h"

struct Drop {
    enum class Kind {
        Nowhere,  // on no area: the part goes home
        Wrong,    // on an area that does not take it (not this part, not yet, or full)
        Right,    // taken by `area` at `landing`, an index into its landing points still free
    };
    Kind kind = Kind::Nowhere;
    size_t area = 0;
    size_t landing = 0;
};

// Part `number` let go with its box at `box` at `point` (both in the areas' space). A drop is on an
// area when the box meets it or the point lies in it; the first area in order that wants the part
// and has a free landing point takes it, at its next point if ordered, else the free point nearest
// to `point`.
Drop judgeDrop(const std::vector<SuccessArea>& areas, int32_t number, const eng::Rect& box,
               const eng::Vec2& point);

// Where part `number` may go now, wherever it is: the first area in order that wants it and has a
// free landing point, at that area's first free point. Empty when no area takes it now.
std::optional<Drop> placeFor(const std::vector<SuccessArea>& areas, int32_t number);

// Applies a right drop to the areas' play state: its landing point is taken and an ordered area moves
// on to its next part. Returns the landing point.
eng::Vec2 applyDrop(std::vector<SuccessArea>& areas, const Drop& drop);

// Task 2: a part let go with its box at `box` lands on its place when `target` lies in the box grown
// by k of its size on each axis: k is 0.95 for a part narrower than 15 % of the background (small
// parts get more room), else 0.5, times the part's "scale_rect".
bool deliveryLands(const eng::Rect& box, const eng::Vec2& target, float backgroundWidth, float scaleRect);

// Task 4: a choice let go with its box at `choice` is taken when it meets the present's box (both in
// one space).
bool choiceOnBox(const eng::Rect& present, const eng::Rect& choice);
