// The Java bridge. The JavaVM is kept when the library loads; each thread gets its JNIEnv on demand
// (a native thread is attached on first use and detached when it ends). Classes are found through
// the application's class loader, so threads started in native code see the app's classes too.
// Every lookup that fails clears the pending Java exception and answers empty.
#pragma once

#include <jni.h>

#include <string>

namespace eng::android {

// A static method found by getStaticMethodInfo. `classID` is a local reference of `env`'s thread.
struct JniMethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;
    jmethodID methodID = nullptr;
    // Lets go of the class reference (also done by the destructor).
    void release();
    ~JniMethodInfo() { release(); }
};

class JniHelper {
public:
    // The VM of the process (JNI_OnLoad hands it over).
    static void setJavaVM(JavaVM* vm);
    static JavaVM* getJavaVM();
    // The calling thread's JNIEnv, attaching a native thread on first use; nullptr without a VM.
    static JNIEnv* getEnv();

    // Finds classes through `loader` (a java.lang.ClassLoader) from now on; nullptr: JNI's FindClass.
    static void setClassLoader(JNIEnv* env, jobject loader);
    // Uses the class loader that loaded `appClass` (called when the activity starts the native side).
    static void setClassLoaderFrom(JNIEnv* env, jclass appClass);

    // A local reference to the class named with dots or slashes; nullptr when it does not exist.
    static jclass findClass(JNIEnv* env, const char* className);
    // Finds a static method of a class; false when the class or the method does not exist.
    static bool getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                    const char* signature);

    // Clears a pending Java exception, logging it; true when there was one.
    static bool clearException(JNIEnv* env);
    // Java text to UTF-8 (null gives "").
    static std::string jstringToString(JNIEnv* env, jstring text);
    // UTF-8 to Java text (invalid bytes become U+FFFD); a local reference, nullptr without memory.
    static jstring newString(JNIEnv* env, const std::string& utf8);
};

}  // namespace eng::android
