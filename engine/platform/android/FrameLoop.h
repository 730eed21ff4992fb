// The engine's main thread on Android: one native thread owns the EGL context on the activity's
// surface and runs every engine and game call (launch, frames, background and foreground), by the
// rules of FrameLoopCore. The UI thread only posts to it. A frame is ticked with the real time
// since the last one and shown with eglSwapBuffers at swap interval 1, which waits for the
// display's vsync, so the loop runs at the display's pace.
#pragma once

#include <android/native_window.h>

namespace eng::android {

// Starts the loop thread (once).
void startFrameLoop();
// The surface exists or changed size: the loop draws into `window` from now on (takes one reference).
void postSurface(ANativeWindow* window, int width, int height);
// The surface goes away: returns once the loop has let go of it.
void postSurfaceDestroyed();
// The activity went to the background / came back.
void postPause();
void postResume();
// The system's back; the unsafe margins of the surface (pixels); a request for memory (TRIM_MEMORY_).
void postBack();
void postSafeInsets(int left, int top, int right, int bottom);
void postTrimMemory(int level);
// A finger event in frame pixels (y down), `action` as EngineNative.TOUCH_*.
void postTouch(int action, int pointerId, float x, float y);

}  // namespace eng::android
