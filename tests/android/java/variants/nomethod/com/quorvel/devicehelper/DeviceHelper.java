package com.quorvel.devicehelper;

/** An older Java side: the name is there, but not with the signature "()Z". */
public final class DeviceHelper {
    public static int isSmallScreen() {
        return 1;
    }
}
