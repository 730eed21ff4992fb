// The native proxy of the app's Java class com.quorvel.devicehelper.DeviceHelper.
#pragma once

// The Java class's name (dots; the bridge takes either form).
inline constexpr const char* kDeviceHelperPackage = "com.quorvel.devicehelper.DeviceHelper";

class DeviceHelper {
public:
    DeviceHelper() = delete;
    // The Java side's isSmallScreen(); false (with "Method does not exist!") when the class or the
    // method is missing. Any thread: the bridge attaches it.
    static bool isSmallScreen();
};
