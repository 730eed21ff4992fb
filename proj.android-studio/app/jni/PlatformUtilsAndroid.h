// The platform services on Android: the answers come from the app's Java side.
#pragma once

#include "Utils/PlatformUtils.h"

class PlatformUtilsAndroid : public PlatformUtils {
public:
    // What DeviceHelper (the Java side) answers.
    bool isSmallScreen() override;
};
