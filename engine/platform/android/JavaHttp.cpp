/*
 * Performs a GET by calling a static Java method and turning its answer into an HttpResult. get
 * looks up the method, binds the native abort check once per transport, passes the limits as Java
 * numbers, and blocks until Java returns. The body comes back as the return value, while the
 * status code and error text come back through one-element arrays that readAnswer unpacks.
 * Failures are reported in result.error.
 */
#include "JavaHttp.h"

#include <climits>

#include "JniHelper.h"
#include "engine/Log.h"

namespace eng::android {

namespace {

// Must match the argument order in get: URL, connect timeout, total timeout, body cap, redirect
// count, plain HTTP flag, abort token, status array, error array; the result is a byte array.
constexpr const char* kFetchSignature = "(Ljava/lang/String;IIIIZJ[I[Ljava/lang/String;)[B";

// HttpFetcher asks this between reads, with the address of the client's abort flag.
jboolean JNICALL isAborted(JNIEnv*, jclass, jlong token) {
    // The token is the address get passed as a jlong. It stays valid while fetch runs, because get
    // holds the caller's reference until the call returns.
    const auto* abort = reinterpret_cast<const std::atomic<bool>*>(static_cast<intptr_t>(token));
    return abort && abort->load() ? JNI_TRUE : JNI_FALSE;
}

// Java takes 32-bit ints, and a plain cast could wrap a large limit to a negative one. Here -5
// becomes 0 and 3000000000 becomes 2147483647.
jint clampToInt(long long value) {
    return static_cast<jint>(value < 0 ? 0 : value > INT_MAX ? INT_MAX : value);
}

class JavaHttp final : public PlatformHttp {
public:
    HttpResult get(const std::string& url, const HttpLimits& limits,
                   const std::atomic<bool>& abort) override {
        HttpResult result;
        JniMethodInfo fetch;
        if (!JniHelper::getStaticMethodInfo(fetch, kHttpFetcherClass, "fetch", kFetchSignature)) {
            result.error = std::string("the Java class ") + kHttpFetcherClass + " is missing";
            return result;
        }
        JNIEnv* env = fetch.env;
        // Must come before the call to fetch, or Java would find no native code behind
        // nativeAborted.
        if (!registerAbortCheck(env, fetch.classID)) {
            result.error = "HttpFetcher.nativeAborted could not be bound";
            return result;
        }
        jstring jurl = JniHelper::newString(env, url);
        jintArray status = env->NewIntArray(1);
        jclass stringClass = env->FindClass("java/lang/String");
        jobjectArray error = stringClass ? env->NewObjectArray(1, stringClass, nullptr) : nullptr;
        if (!jurl || !status || !error) {
            JniHelper::clearException(env);
            result.error = "out of Java memory";
        } else {
            auto body = static_cast<jbyteArray>(env->CallStaticObjectMethod(
                fetch.classID, fetch.methodID, jurl, clampToInt(limits.connectTimeoutMs),
                clampToInt(limits.totalTimeoutMs), clampToInt(static_cast<long long>(limits.maxBodyBytes)),
                static_cast<jint>(limits.maxRedirects), limits.allowPlainHttp ? JNI_TRUE : JNI_FALSE,
                static_cast<jlong>(reinterpret_cast<intptr_t>(&abort)), status, error));
            // The exception has to be cleared before further JNI calls, and the arrays are not
            // read after a throw since fetch may not have filled them.
            if (JniHelper::clearException(env)) {
                result.error = "HttpFetcher.fetch threw";
            } else {
                readAnswer(env, body, status, error, result);
            }
            if (body) {
                env->DeleteLocalRef(body);
            }
        }
        // A native thread has no Java frame whose return would free local references, so they
        // would pile up on the worker with each request.
        for (jobject ref : {static_cast<jobject>(jurl), static_cast<jobject>(status),
                            static_cast<jobject>(error), static_cast<jobject>(stringClass)}) {
            if (ref) {
                env->DeleteLocalRef(ref);
            }
        }
        return result;
    }

private:
    static void readAnswer(JNIEnv* env, jbyteArray body, jintArray status, jobjectArray error,
                           HttpResult& result) {
        jint code = 0;
        env->GetIntArrayRegion(status, 0, 1, &code);
        auto text = static_cast<jstring>(env->GetObjectArrayElement(error, 0));
        result.error = JniHelper::jstringToString(env, text);
        if (text) {
            env->DeleteLocalRef(text);
        }
        // An error text wins over a body, and the status is then 0 whatever code Java stored. A
        // non-null array of length 0 is still a success with an empty body; a null one without a
        // text becomes "no answer".
        if (!body || !result.error.empty()) {
            result.status = 0;
            if (result.error.empty()) {
                result.error = "no answer";
            }
            return;
        }
        result.status = code;
        const jsize n = env->GetArrayLength(body);
        result.body.resize(static_cast<size_t>(n));
        if (n > 0) {
            env->GetByteArrayRegion(body, 0, n, reinterpret_cast<jbyte*>(result.body.data()));
        }
    }

    bool registerAbortCheck(JNIEnv* env, jclass fetcher) {
        if (_registered) {
            return true;
        }
        static const JNINativeMethod kMethods[] = {{const_cast<char*>("nativeAborted"),
                                                    const_cast<char*>("(J)Z"),
                                                    reinterpret_cast<void*>(&isAborted)}};
        // _registered is set only on success, so a failed binding is tried again on the next
        // request.
        if (env->RegisterNatives(fetcher, kMethods, 1) != JNI_OK) {
            JniHelper::clearException(env);
            return false;
        }
        _registered = true;
        return true;
    }

    bool _registered = false;  // only the one worker thread calls get
};

}  // namespace

std::unique_ptr<PlatformHttp> createJavaHttp() {
    return std::make_unique<JavaHttp>();
}

}  // namespace eng::android
