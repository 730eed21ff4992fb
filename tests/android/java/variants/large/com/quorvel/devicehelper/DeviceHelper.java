package com.quorvel.devicehelper;

/** A tablet. */
public final class DeviceHelper {
    public static boolean isSmallScreen() {
        return false;
    }
}
