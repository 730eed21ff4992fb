/*
 * Asks a static Java method through JNI and answers false both when the lookup fails and when the
 * Java side throws.
 */
#include "DeviceHelper.h"

#include "JniHelper.h"
#include "engine/Log.h"

using eng::android::JniHelper;
using eng::android::JniMethodInfo;

bool DeviceHelper::isSmallScreen() {
    JniMethodInfo method;
    if (!JniHelper::getStaticMethodInfo(method, kDeviceHelperPackage, "isSmallScreen", "()Z")) {
        eng::log("Method does not exist!");
        return false;
    }
    jboolean answer = method.env->CallStaticBooleanMethod(method.classID, method.methodID);
    // A pending Java exception has to be cleared before further JNI calls, and the result of a
    // call that threw means nothing.
    if (JniHelper::clearException(method.env)) {
        answer = JNI_FALSE;  // a Java side that throws answers "not small"
    }
    eng::log("Received %d", answer ? 1 : 0);
    return answer != JNI_FALSE;
}
