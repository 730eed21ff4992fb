package com.quorvel.toyworkshop;

/**
 * The native engine's entry points, called by the activity. Plain Java (no Android types in the
 * signatures), so the desktop tests load this same class. Every call returns at once: the engine
 * runs on its own frame thread.
 */
public final class EngineNative {
    private EngineNative() {}

    /** Finger actions of nativeTouch. */
    public static final int TOUCH_DOWN = 0;
    public static final int TOUCH_MOVE = 1;
    public static final int TOUCH_UP = 2;
    public static final int TOUCH_CANCEL = 3;

    /**
     * Starts the native side: assets (an android.content.res.AssetManager) hold the packed
     * Resources, filesDir is the writable folder, messageHost the web host of the message picture
     * ("" for none). The first call makes the game's application object; it lives as long as the
     * process.
     */
    public static native void nativeStart(Object assets, String filesDir, String messageHost);

    /** The drawing surface (an android.view.Surface) exists or changed size (pixels). */
    public static native void nativeSurfaceChanged(Object surface, int width, int height);

    /** The drawing surface is going away: the frame loop lets go of it before this returns. */
    public static native void nativeSurfaceDestroyed();

    /** The activity went to the background / came back. */
    public static native void nativePause();

    public static native void nativeResume();

    /**
     * The system's back (key, gesture or button): the game takes it as a press of the back button it
     * shows, if it shows one; it never closes the app.
     */
    public static native void nativeBack();

    /**
     * The margins of the surface (pixels) that the display's cutout or the system bars cover; the
     * game keeps its buttons out of them.
     */
    public static native void nativeSafeInsets(int left, int top, int right, int bottom);

    /** The system asks for memory back (an android.content.ComponentCallbacks2 TRIM_MEMORY_ level). */
    public static native void nativeTrimMemory(int level);

    /** A finger (pointer id) went down, moved, lifted or was cancelled at x, y (pixels, y down). */
    public static native void nativeTouch(int action, int pointerId, float x, float y);
}
