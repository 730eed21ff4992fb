/*
 * Passes the screen question on to the JNI proxy at each call, caching nothing.
 */
#include "PlatformUtilsAndroid.h"

#include "DeviceHelper.h"

bool PlatformUtilsAndroid::isSmallScreen() {
    return DeviceHelper::isSmallScreen();
}
