// How the Java activity starts the native side: EngineNative.nativeStart(assets, filesDir, host).
// The first start sets the services up and makes the application object through the game's start
// file (createApplicationDelegate); the object then stays for the life of the process, and a later
// start (a new activity after the old one was destroyed) only updates the services.
#pragma once

#include <jni.h>

#include <string>

#include "engine/platform/PlatformWindow.h"

namespace eng::android {

// The Java class that declares the native methods of the engine.
inline constexpr const char* kEngineNativeClass = "com.quorvel.toyworkshop.EngineNative";

// Installs the device's services (packed assets, writable folder, sound, HTTP); set by the Android
// backend when the library loads. Without one (the desktop tests) the start only makes the app.
using ServiceSetup = void (*)(JNIEnv* env, jobject assetManager, const std::string& filesDir);
void setServiceSetup(ServiceSetup setup);

// The application object: made by createApplicationDelegate on the first call, the same one after.
ApplicationDelegate* startApplication();
// The application object once started, else nullptr.
ApplicationDelegate* getStartedApplication();
// The message host the activity passed to the last start ("" before one): the game's to read.
std::string getStartMessageHost();

}  // namespace eng::android

extern "C" {
// EngineNative.nativeStart(Object assetManager, String filesDir, String messageHost).
JNIEXPORT void JNICALL Java_com_quorvel_toyworkshop_EngineNative_nativeStart(JNIEnv* env, jclass clazz,
                                                                             jobject assetManager,
                                                                             jstring filesDir,
                                                                             jstring messageHost);
}
