/*
 * Gives native code a JNIEnv on whichever thread it runs, finds classes and static methods, and
 * converts text between UTF-8 and Java's UTF-16. setJavaVM has to come first, since getEnv answers
 * null without a VM; setClassLoader or setClassLoaderFrom then decides how findClass looks classes
 * up. getStaticMethodInfo chains getEnv, findClass and the method lookup. The VM, the loader and
 * the thread key are shared by the whole process, and the loader is guarded by a mutex. Failed
 * lookups go through clearException, because a pending Java exception would spoil the JNI calls
 * that follow.
 */
#include "JniHelper.h"

#include <pthread.h>

#include <mutex>
#include <vector>

#include "engine/Log.h"

namespace eng::android {

namespace {

JavaVM* g_vm = nullptr;
jobject g_loader = nullptr;  // a global reference
// Set together with g_loader under g_loaderMutex; findClass uses it only when g_loader is
// non-null.
jmethodID g_loadClass = nullptr;
std::mutex g_loaderMutex;
pthread_key_t g_envKey;
pthread_once_t g_keyOnce = PTHREAD_ONCE_INIT;

// Runs when a thread that this helper attached ends: a thread must leave the VM before it dies.
void detachThread(void*) {
    if (g_vm) {
        g_vm->DetachCurrentThread();
    }
}

void makeKey() {
    pthread_key_create(&g_envKey, detachThread);
}

// Writes the lead byte with the length bits, then six bits per following byte: U+00E9 becomes C3
// A9, since 0xE9 >> 6 is 3 and 0xE9 & 0x3F is 0x29.
void appendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// One code point from UTF-8 at `i` (advanced past it); U+FFFD for a malformed sequence.
uint32_t nextCodePoint(const std::string& s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    uint8_t b = byte(i++);
    if (b < 0x80) {
        return b;
    }
    int extra = 0;
    // C0 and C1 could only start overlong forms of ASCII, and F5 and above would exceed U+10FFFF,
    // so neither is accepted as a lead byte.
    if (b >= 0xC2 && b < 0xE0) {
        extra = 1;
    } else if (b >= 0xE0 && b < 0xF0) {
        extra = 2;
    } else if (b >= 0xF0 && b < 0xF5) {
        extra = 3;
    } else {
        return 0xFFFD;
    }
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three following
    // bytes. E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
    uint32_t c = b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed, so it is decoded afresh on the next call: C3 41
        // gives U+FFFD and then "A".
        if (i >= s.size() || (byte(i) & 0xC0) != 0x80) {
            return 0xFFFD;
        }
        c = (c << 6) | (byte(i++) & 0x3F);
    }
    static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms, such as E0 80 80, which decodes to 0 but needs at least 0x800, as
    // well as surrogates and values past the Unicode range.
    if (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
        return 0xFFFD;
    }
    return c;
}

}  // namespace

// Clearing classID makes a second call harmless, so the destructor can follow an explicit release.
// It must run on the thread that found the class, as local references belong to one thread.
void JniMethodInfo::release() {
    if (env && classID) {
        env->DeleteLocalRef(classID);
    }
    classID = nullptr;
}

void JniHelper::setJavaVM(JavaVM* vm) {
    // The key is created before g_vm is set, because getEnv stores into it as soon as it has a VM
    // to attach to.
    pthread_once(&g_keyOnce, makeKey);
    g_vm = vm;
}

JavaVM* JniHelper::getJavaVM() {
    return g_vm;
}

JNIEnv* JniHelper::getEnv() {
    if (!g_vm) {
        log("JniHelper: no Java VM yet");
        return nullptr;
    }
    JNIEnv* env = nullptr;
    jint got = g_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    // A thread already known to the VM returns here without touching the key, so threads that Java
    // itself started are not detached by detachThread.
    if (got == JNI_OK) {
        return env;
    }
    if (got != JNI_EDETACHED) {
        log("JniHelper: the Java VM refused this thread (error %d)", static_cast<int>(got));
        return nullptr;
    }
    // AttachCurrentThread takes JNIEnv** on Android and void** in the desktop JDK.
#ifdef __ANDROID__
    jint attached = g_vm->AttachCurrentThread(&env, nullptr);
#else
    jint attached = g_vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr);
#endif
    if (attached != JNI_OK || !env) {
        log("JniHelper: this thread could not be attached to the Java VM");
        return nullptr;
    }
    // The value must be non-null: pthread runs a key's destructor only for threads that stored
    // something other than null.
    pthread_setspecific(g_envKey, env);  // the key's destructor detaches the thread when it ends
    return env;
}

void JniHelper::setClassLoader(JNIEnv* env, jobject loader) {
    std::lock_guard<std::mutex> lock(g_loaderMutex);
    if (g_loader) {
        env->DeleteGlobalRef(g_loader);
        g_loader = nullptr;
    }
    // Cleared first and filled in only when the whole lookup succeeds, so each early return below
    // leaves findClass using JNI's FindClass rather than the old loader.
    g_loadClass = nullptr;
    if (!loader) {
        return;
    }
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    if (!loaderClass) {
        clearException(env);
        return;
    }
    g_loadClass = env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
    env->DeleteLocalRef(loaderClass);
    if (!g_loadClass) {
        clearException(env);
        return;
    }
    g_loader = env->NewGlobalRef(loader);
}

void JniHelper::setClassLoaderFrom(JNIEnv* env, jclass appClass) {
    jclass classClass = env->FindClass("java/lang/Class");
    jmethodID getLoader =
        classClass ? env->GetMethodID(classClass, "getClassLoader", "()Ljava/lang/ClassLoader;") : nullptr;
    jobject loader = getLoader ? env->CallObjectMethod(appClass, getLoader) : nullptr;
    // If a step above failed, loader is null, and setClassLoader then drops the earlier loader
    // too.
    clearException(env);
    setClassLoader(env, loader);
    if (loader) {
        env->DeleteLocalRef(loader);
    }
    if (classClass) {
        env->DeleteLocalRef(classClass);
    }
}

jclass JniHelper::findClass(JNIEnv* env, const char* className) {
    if (!env || !className) {
        return nullptr;
    }
    // The two lookups want different spellings: ClassLoader.loadClass takes java.lang.String,
    // FindClass takes java/lang/String.
    std::string dotted = className;
    std::string slashed = className;
    for (char& c : dotted) {
        c = c == '/' ? '.' : c;
    }
    for (char& c : slashed) {
        c = c == '.' ? '/' : c;
    }
    jobject loader = nullptr;
    jmethodID loadClass = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_loaderMutex);
        if (g_loader) {
            // A local reference of its own keeps the loader alive after the lock is released, even
            // if setClassLoader deletes the global one meanwhile. The Java call then runs without
            // the mutex, so class loading does not block other threads.
            loader = env->NewLocalRef(g_loader);
            loadClass = g_loadClass;
        }
    }
    jclass found = nullptr;
    if (loader) {
        jstring name = newString(env, dotted);
        found = static_cast<jclass>(env->CallObjectMethod(loader, loadClass, name));
        env->DeleteLocalRef(name);
        env->DeleteLocalRef(loader);
    } else {
        found = env->FindClass(slashed.c_str());
    }
    if (clearException(env)) {
        if (found) {
            env->DeleteLocalRef(found);
        }
        return nullptr;
    }
    return found;
}

bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                    const char* signature) {
    // Lets an info be reused without leaking the class from an earlier lookup; after a failure
    // classID is null.
    info.release();
    JNIEnv* env = getEnv();
    if (!env) {
        return false;
    }
    jclass cls = findClass(env, className);
    if (!cls) {
        return false;
    }
    jmethodID method = env->GetStaticMethodID(cls, methodName, signature);
    const bool threw = clearException(env);  // a missing method leaves NoSuchMethodError pending
    if (!method || threw) {
        env->DeleteLocalRef(cls);
        return false;
    }
    info.env = env;
    info.classID = cls;
    info.methodID = method;
    return true;
}

bool JniHelper::clearException(JNIEnv* env) {
    if (!env || !env->ExceptionCheck()) {
        return false;
    }
    jthrowable thrown = env->ExceptionOccurred();
    // Must precede the lookups below, which may not be made while an exception is pending.
    // ExceptionOccurred has already kept a reference to the object for its text.
    env->ExceptionClear();
    std::string text = "(unknown)";
    if (thrown) {
        jclass objectClass = env->FindClass("java/lang/Object");
        jmethodID toString =
            objectClass ? env->GetMethodID(objectClass, "toString", "()Ljava/lang/String;") : nullptr;
        jstring description =
            toString ? static_cast<jstring>(env->CallObjectMethod(thrown, toString)) : nullptr;
        // toString can throw as well; that second exception is dropped and the log shows
        // "(unknown)". The result is still true, as it reports the original exception.
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
        } else if (description) {
            text = jstringToString(env, description);
        }
        if (description) {
            env->DeleteLocalRef(description);
        }
        if (objectClass) {
            env->DeleteLocalRef(objectClass);
        }
        env->DeleteLocalRef(thrown);
    }
    log("JniHelper: Java exception cleared: %s", text.c_str());
    return true;
}

std::string JniHelper::jstringToString(JNIEnv* env, jstring text) {
    std::string out;
    if (!env || !text) {
        return out;
    }
    // The UTF-16 chars, not GetStringUTFChars: that gives Java's modified UTF-8 (NUL and characters
    // beyond the first plane are written differently).
    const jsize length = env->GetStringLength(text);
    const jchar* chars = env->GetStringChars(text, nullptr);
    if (!chars) {
        clearException(env);
        return out;
    }
    for (jsize i = 0; i < length; ++i) {
        uint32_t c = chars[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && chars[i + 1] >= 0xDC00 && chars[i + 1] < 0xE000) {
            // Joins a surrogate pair and steps past its second half: D83D DE00 gives 0x10000 +
            // 0xF400 + 0x200, which is U+1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (chars[++i] - 0xDC00);
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;  // a lone surrogate
        }
        appendUtf8(out, c);
    }
    env->ReleaseStringChars(text, chars);
    return out;
}

jstring JniHelper::newString(JNIEnv* env, const std::string& utf8) {
    std::vector<jchar> units;
    // Enough for any input: a code point never needs more UTF-16 units than it had UTF-8 bytes,
    // and a malformed sequence uses up at least one byte for its single unit.
    units.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        uint32_t c = nextCodePoint(utf8, i);
        if (c >= 0x10000) {
            // The reverse of the joining in jstringToString: U+1F600 leaves 0xF600, whose upper
            // bits 0x3D give D83D and whose lower ten bits 0x200 give DE00.
            c -= 0x10000;
            units.push_back(static_cast<jchar>(0xD800 + (c >> 10)));
            units.push_back(static_cast<jchar>(0xDC00 + (c & 0x3FF)));
        } else {
            units.push_back(static_cast<jchar>(c));
        }
    }
    jstring s = env->NewString(units.data(), static_cast<jsize>(units.size()));
    if (!s) {
        clearException(env);
    }
    return s;
}

}  // namespace eng::android
