#include "StartHook.h"

#include <memory>
#include <mutex>

#include "JniHelper.h"
#include "engine/Log.h"

namespace eng::android {

namespace {

ServiceSetup g_setup = nullptr;
std::mutex g_appMutex;
std::mutex g_hostMutex;  // apart from g_appMutex: the game reads the host while its object is made
std::string g_messageHost;

std::unique_ptr<ApplicationDelegate>& application() {
    // Never destroyed: the engine keeps the application object until the process ends.
    static auto* app = new std::unique_ptr<ApplicationDelegate>();
    return *app;
}

}  // namespace

void setServiceSetup(ServiceSetup setup) {
    g_setup = setup;
}

ApplicationDelegate* startApplication() {
    std::lock_guard<std::mutex> lock(g_appMutex);
    if (!application()) {
        application() = createApplicationDelegate();
        if (!application()) {
            log("android: the game side made no application object");
        }
    }
    return application().get();
}

std::string getStartMessageHost() {
    std::lock_guard<std::mutex> lock(g_hostMutex);
    return g_messageHost;
}

ApplicationDelegate* getStartedApplication() {
    std::lock_guard<std::mutex> lock(g_appMutex);
    return application().get();
}

}  // namespace eng::android

using namespace eng::android;

extern "C" JNIEXPORT void JNICALL Java_com_quorvel_toyworkshop_EngineNative_nativeStart(
    JNIEnv* env, jclass clazz, jobject assetManager, jstring filesDir, jstring messageHost) {
    if (!JniHelper::getJavaVM()) {
        JavaVM* vm = nullptr;
        if (env->GetJavaVM(&vm) == JNI_OK) {
            JniHelper::setJavaVM(vm);
        }
    }
    // Threads started in native code (the frame loop, the HTTP worker) find the app's classes
    // only through the loader of the app's own classes.
    JniHelper::setClassLoaderFrom(env, clazz);
    eng::LaunchOptions options = eng::getLaunchOptions();
    options.dataDir = JniHelper::jstringToString(env, filesDir);
    eng::setLaunchOptions(options);
    {
        std::lock_guard<std::mutex> lock(g_hostMutex);
        g_messageHost = JniHelper::jstringToString(env, messageHost);
    }
    if (g_setup) {
        g_setup(env, assetManager, options.dataDir);
    }
    startApplication();
}
