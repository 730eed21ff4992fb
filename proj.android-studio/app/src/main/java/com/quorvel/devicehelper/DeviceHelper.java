package com.quorvel.devicehelper;

import android.content.Context;
import android.content.res.Configuration;

/**
 * Device answers for the native game. The activity hands over its application context first; the
 * native side calls the static methods from its frame thread.
 */
public final class DeviceHelper {
    private static volatile Context appContext;

    private DeviceHelper() {}

    /** Keeps the application context (never an activity, which would leak). */
    public static void init(Context context) {
        appContext = context.getApplicationContext();
    }

    /**
     * Whether the screen is phone-sized: the screen's size class is small or normal (a large or
     * extra-large class is a tablet). False before init.
     */
    public static boolean isSmallScreen() {
        Context context = appContext;
        if (context == null) {
            return false;
        }
        int size = context.getResources().getConfiguration().screenLayout
                & Configuration.SCREENLAYOUT_SIZE_MASK;
        return size == Configuration.SCREENLAYOUT_SIZE_SMALL
                || size == Configuration.SCREENLAYOUT_SIZE_NORMAL;
    }
}
