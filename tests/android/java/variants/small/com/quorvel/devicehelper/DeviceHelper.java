package com.quorvel.devicehelper;

/** A phone: the answer the native proxy must pass on as true. */
public final class DeviceHelper {
    public static boolean isSmallScreen() {
        return true;
    }
}
