// The library's JNI side on the device: the VM kept when the library loads, the services installed
// when the activity starts the native side, and the activity's surface, life cycle and touches handed
// to the frame loop.
#include <android/asset_manager_jni.h>
#include <android/native_window_jni.h>
#include <jni.h>

#include "AndroidAssets.h"
#include "AndroidLog.h"
#include "FrameLoop.h"
#include "JavaHttp.h"
#include "JniHelper.h"
#include "OpenSlSound.h"
#include "StartHook.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/SoundPlayer.h"

using namespace eng;
using namespace eng::android;

namespace {

// Services are installed once per process: a new activity (after the old one was destroyed) finds
// the game, its sounds and its settings as they were.
void setUpServices(JNIEnv* env, jobject assetManager, const std::string& filesDir) {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    routeEngineLog();
    // The Java AssetManager must outlive its native view: keep a global reference for good.
    jobject assets = assetManager ? env->NewGlobalRef(assetManager) : nullptr;
    AAssetManager* manager = assets ? AAssetManager_fromJava(env, assets) : nullptr;
    FileUtils* files = FileUtils::getInstance();
    if (manager) {
        files->setResourceRoot(kAssetRoot);
        files->setResourceReader(createAssetReader(manager));
    } else {
        log("android: no asset manager; the game finds no assets");
    }
    files->setWritablePath(filesDir);
    Settings::getInstance()->openInFolder(files->getWritablePath());
    Settings::getInstance()->setWritesInBackground(true);  // a flush to flash can take several frames
    if (manager) {
        if (auto sound = createOpenSlSound(manager, kAssetRoot)) {
            SoundPlayer::getInstance()->setBackend(std::move(sound));
        }
    }
    // HTTPS only: the message host is the app's own setting, and plain HTTP is never allowed here.
    HttpClient::getInstance()->setTransport(createJavaHttp());
    HttpClient::getInstance()->setAllowPlainHttp(false);
    startFrameLoop();
}

}  // namespace

extern "C" {

JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    JniHelper::setJavaVM(vm);
    setServiceSetup(&setUpServices);
    return JNI_VERSION_1_6;
}

JNIEXPORT void JNICALL Java_com_quorvel_toyworkshop_EngineNative_nativeSurfaceChanged(JNIEnv* env, jclass,
                                                                                      jobject surface,
                                                                                      jint width,
                                                                                      jint height) {
    ANativeWindow* window = surface ? ANativeWindow_fromSurface(env, surface) : nullptr;
    if (!window) {
        log("android: the activity gave no usable surface");
        return;
    }
    postSurface(window, width, height);
}

JNIEXPORT void JNICALL Java_com_quorvel_toyworkshop_EngineNative_nativeSurfaceDestroyed(JNIEnv*, jclass) {
    postSurfaceDestroyed();
}

JNIEXPORT void JNICALL Java_com_quorvel_toyworkshop_EngineNative_nativePause(JNIEnv*, jclass) {
    postPause();
}

JNIEXPORT void JNICALL Java_com_quorvel_toyworkshop_EngineNative_nativeResume(JNIEnv*, jclass) {
    postResume();
}

JNIEXPORT void JNICALL Java_com_quorvel_toyworkshop_EngineNative_nativeBack(JNIEnv*, jclass) {
    postBack();
}

JNIEXPORT void JNICALL Java_com_quorvel_toyworkshop_EngineNative_nativeSafeInsets(JNIEnv*, jclass, jint left,
                                                                                  jint top, jint right,
                                                                                  jint bottom) {
    postSafeInsets(left, top, right, bottom);
}

JNIEXPORT void JNICALL Java_com_quorvel_toyworkshop_EngineNative_nativeTrimMemory(JNIEnv*, jclass,
                                                                                  jint level) {
    postTrimMemory(level);
}

JNIEXPORT void JNICALL Java_com_quorvel_toyworkshop_EngineNative_nativeTouch(JNIEnv*, jclass, jint action,
                                                                             jint pointerId, jfloat x,
                                                                             jfloat y) {
    postTouch(action, pointerId, x, y);
}

}  // extern "C"
