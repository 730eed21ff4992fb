// The system's back (the Android back key or gesture) as a press of the back button the running
// screen shows. A screen marks its back button by naming the item kBackButtonName; a screen without
// one (the home screen) ignores the back, and nothing ever closes the game.
#pragma once

namespace eng {

inline constexpr const char* kBackButtonName = "back_button";

// Activates the back button of the running scene: the last drawn item named kBackButtonName that
// is enabled, visible (with all its parents) and in an enabled menu. Nothing during a transition.
// True when one was pressed.
bool pressShownBackButton();

}  // namespace eng
