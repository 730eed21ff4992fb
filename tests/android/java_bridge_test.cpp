// The Java bridge against a real JVM: the start hook as the activity calls it, DeviceHelper with
// every kind of Java side, text across the bridge, and the HTTP transport through HttpFetcher.
#include <gtest/gtest.h>
#include <jni.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "AndroidLog.h"
#include "AppDelegate.h"
#include "GameStart.h"
#include "JavaHttp.h"
#include "JniHelper.h"
#include "PlatformUtilsAndroid.h"
#include "StartHook.h"
#include "Utils/FlurryWrapper.h"
#include "engine/Log.h"

using namespace eng;
using namespace eng::android;

namespace {

// Null until Jvm::SetUp creates the JVM. Nothing here destroys it, so classes loaded and natives
// bound by one test are still there for the next.
JavaVM* g_vm = nullptr;

// A JNIEnv is valid only on its own thread, so it is asked for at each use and not kept in a
// global beside g_vm.
JNIEnv* env() {
    return JniHelper::getEnv();
}

// googletest runs this SetUp before the first test, and a failed ASSERT in it keeps the tests from
// running without a JVM.
class Jvm : public ::testing::Environment {
public:
    void SetUp() override {
        std::string classPath = "-Djava.class.path=" ANDROID_TEST_CLASSES "/main";
        // These strings must live until JNI_CreateJavaVM returns, since JavaVMOption holds bare
        // pointers into them. -Xrs keeps the JVM from taking over signals such as SIGINT and
        // SIGTERM.
        std::string options[] = {classPath, "-Xmx64m", "-XX:+UseSerialGC", "-XX:TieredStopAtLevel=1", "-Xrs"};
        std::vector<JavaVMOption> vmOptions;
        // By reference: a copy would die at the end of each turn and leave its option pointing at
        // freed characters.
        for (std::string& o : options) {
            vmOptions.push_back(JavaVMOption{o.data(), nullptr});
        }
        // Zeroed, so ignoreUnrecognized is false and a JVM that does not know one of the options
        // fails to start.
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = static_cast<jint>(vmOptions.size());
        args.options = vmOptions.data();
        JNIEnv* e = nullptr;
        // Creating the JVM also attaches the calling thread, the one the tests run on.
        ASSERT_EQ(JNI_CreateJavaVM(&g_vm, reinterpret_cast<void**>(&e), &args), JNI_OK);
        JniHelper::setJavaVM(g_vm);  // as JNI_OnLoad does on the device
    }
};

// Registered during static initialization, so it is in place before RUN_ALL_TESTS. googletest owns
// the object and deletes it.
const auto* const g_jvm = ::testing::AddGlobalTestEnvironment(new Jvm);

// The engine's log and the Android log, as lines.
struct Logs {
    // Captures from construction to destruction, so a test makes its Logs before the calls whose
    // lines it checks. Both callbacks hold this object's address.
    Logs() {
        setLogToStderr(false);
        _sink = addLogSink([this](const std::string& line) { engine.push_back(line); });
        setLogWriter([this](LogPriority p, const std::string& tag, const std::string& text) {
            android.push_back({p, tag, text});
        });
    }
    // The body runs before the members are destroyed, so both callbacks are gone before the
    // vectors they write to.
    ~Logs() {
        removeLogSink(_sink);
        setLogWriter(nullptr);
        setLogToStderr(true);
    }
    // True if some engine line contains the piece. The Android lines are not searched; tests walk
    // those themselves.
    bool has(const std::string& piece) const {
        for (const auto& l : engine) {
            if (l.find(piece) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    // The log writer fills this by position, so the order of the fields matters: priority, tag,
    // text.
    struct Line {
        LogPriority priority;
        std::string tag, text;
    };
    std::vector<std::string> engine;
    std::vector<Line> android;

private:
    int _sink = 0;
};

// A class loader over one folder of compiled classes, its parent the JVM's own.
jobject loaderFor(const std::string& folder) {
    JNIEnv* e = env();
    jclass fileClass = e->FindClass("java/io/File");
    jobject file = e->NewObject(fileClass, e->GetMethodID(fileClass, "<init>", "(Ljava/lang/String;)V"),
                                JniHelper::newString(e, std::string(ANDROID_TEST_CLASSES "/") + folder));
    // toURI ends the address with a slash only if the folder exists, and URLClassLoader reads an
    // address without one as a JAR file. A missing folder thus gives a loader that finds nothing,
    // not an error here.
    jobject uri = e->CallObjectMethod(file, e->GetMethodID(fileClass, "toURI", "()Ljava/net/URI;"));
    jclass uriClass = e->FindClass("java/net/URI");
    jobject url = e->CallObjectMethod(uri, e->GetMethodID(uriClass, "toURL", "()Ljava/net/URL;"));
    jclass urlClass = e->FindClass("java/net/URL");
    // The last argument fills the array's single slot.
    jobjectArray urls = e->NewObjectArray(1, urlClass, url);
    jclass loaderClass = e->FindClass("java/net/URLClassLoader");
    // A class loader asks its parent first, so a class in the folder is used only while the main
    // class path has none of the same name.
    jobject loader =
        e->NewObject(loaderClass, e->GetMethodID(loaderClass, "<init>", "([Ljava/net/URL;)V"), urls);
    EXPECT_FALSE(JniHelper::clearException(e));
    return loader;
}

// Counts the live threads of the caller's thread group and its subgroups. A native thread attached
// to the JVM counts too, until it detaches.
int javaThreadCount() {
    JNIEnv* e = env();
    jclass thread = e->FindClass("java/lang/Thread");
    return e->CallStaticIntMethod(thread, e->GetStaticMethodID(thread, "activeCount", "()I"));
}

// The first test of the file: nothing has started the native side before it.
TEST(AndroidStart, TheActivitysStartMakesTheApplicationObjectOnceAndLogsUnderMain) {
    JNIEnv* e = env();
    jclass engineNative = JniHelper::findClass(e, kEngineNativeClass);
    ASSERT_NE(engineNative, nullptr);
    // On the device the JVM finds the exported entry point in the library; here it is bound by hand.
    const char* signature = "(Ljava/lang/Object;Ljava/lang/String;Ljava/lang/String;)V";
    JNINativeMethod start = {const_cast<char*>("nativeStart"), const_cast<char*>(signature),
                             reinterpret_cast<void*>(&Java_com_quorvel_toyworkshop_EngineNative_nativeStart)};
    ASSERT_EQ(e->RegisterNatives(engineNative, &start, 1), JNI_OK);
    jmethodID nativeStart = e->GetStaticMethodID(engineNative, "nativeStart", signature);

    Logs logs;
    // A folder of this run's own: other builds on the machine run this test at the same time.
    std::string filesDir = (std::filesystem::temp_directory_path() / "toyworkshop-android-XXXXXX").string();
    ASSERT_NE(::mkdtemp(filesDir.data()), nullptr) << filesDir;
    ASSERT_EQ(getStartedApplication(), nullptr);
    e->CallStaticVoidMethod(engineNative, nativeStart, nullptr, JniHelper::newString(e, filesDir),
                            JniHelper::newString(e, "https://messages.example"));
    ASSERT_FALSE(JniHelper::clearException(e));
    ApplicationDelegate* app = getStartedApplication();
    ASSERT_NE(app, nullptr);
    EXPECT_NE(dynamic_cast<AppDelegate*>(app), nullptr);
    EXPECT_NE(dynamic_cast<PlatformUtilsAndroid*>(PlatformUtils::getInstance()), nullptr);
    EXPECT_EQ(getLaunchOptions().dataDir, filesDir);
    EXPECT_EQ(getGameStart().messageHost, "https://messages.example");
    // Analytics go to a JSON lines file in the app's files folder, as on the desktop.
    std::filesystem::create_directories(filesDir);
    const std::filesystem::path analytics = std::filesystem::path(filesDir) / "analytics.jsonl";
    std::filesystem::remove(analytics);
    ASSERT_NE(FlurryWrapper::getClient(), nullptr);
    FlurryWrapper::logEventParams("GAME_TASK1_PLAYED", {{"level", "3"}});
    std::ifstream lines(analytics);
    std::string json;
    ASSERT_TRUE(std::getline(lines, json)) << analytics;
    EXPECT_NE(json.find("\"event\":\"GAME_TASK1_PLAYED\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"level\":\"3\""), std::string::npos) << json;

    // A new activity (the old one destroyed, the process alive) finds the same application object.
    e->CallStaticVoidMethod(engineNative, nativeStart, nullptr, JniHelper::newString(e, filesDir),
                            JniHelper::newString(e, ""));
    EXPECT_EQ(getStartedApplication(), app);
    int mainLines = 0;
    for (const auto& line : logs.android) {
        if (line.tag == "main") {
            ++mainLines;
            EXPECT_EQ(line.priority, LogPriority::Debug);
        }
    }
    EXPECT_EQ(mainLines, 1);

    // The registered platform services ask the app's Java side, which here has no DeviceHelper.
    EXPECT_FALSE(PlatformUtils::getInstance()->isSmallScreen());
    EXPECT_TRUE(logs.has("Method does not exist!"));
    e->DeleteLocalRef(engineNative);
    std::error_code ignored;
    std::filesystem::remove_all(filesDir, ignored);
}

// Each row puts another Java side behind the same PlatformUtilsAndroid. The false of "large" is a
// real answer, while the other two are the fallback, so the log line is checked too.
TEST(DeviceHelperBridge, AnswersWhatTheJavaSideSaysAndFalseWhenItCannot) {
    struct Case {
        const char* javaSide;
        bool answer;
        const char* line;
    };
    const Case cases[] = {
        {"small", true, "Received 1"},
        {"large", false, "Received 0"},
        {"nomethod", false, "Method does not exist!"},  // isSmallScreen is there, but returns int
        {"absent", false, "Method does not exist!"},    // no class at all
    };
    PlatformUtilsAndroid platform;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.javaSide);
        // Replaces the loader of the row before, so each lookup sees this row's folder.
        JniHelper::setClassLoader(env(), loaderFor(c.javaSide));
        Logs logs;
        EXPECT_EQ(platform.isSmallScreen(), c.answer);
        EXPECT_TRUE(logs.has(c.line));
        EXPECT_FALSE(env()->ExceptionCheck());  // a failed lookup leaves no exception pending
    }
    // Back to no loader of its own, so later tests do not look up classes in the last row's
    // folder.
    JniHelper::setClassLoader(env(), nullptr);
}

// The frame loop is a native thread: it finds the app's classes through the kept class loader, and
// leaves the JVM when it ends.
TEST(DeviceHelperBridge, WorksFromANativeThreadThatLeavesTheVmWhenItEnds) {
    JniHelper::setClassLoader(env(), loaderFor("small"));
    // Taken after the loader is made, so that only the thread below can change the count.
    const int before = javaThreadCount();
    bool answer = false;
    std::thread frameThread([&] { answer = PlatformUtilsAndroid().isSmallScreen(); });
    frameThread.join();
    EXPECT_TRUE(answer);
    // A thread that ended without detaching would still be counted, giving before + 1.
    EXPECT_EQ(javaThreadCount(), before);
    JniHelper::setClassLoader(env(), nullptr);
}

TEST(JniStrings, TextCrossesTheBridgeUnchanged) {
    JNIEnv* e = env();
    // The explicit length 10 keeps the text after the NUL; without it the string would stop at 3
    // bytes. The NUL and the four-byte character are the hard cases: JNI's modified UTF-8 writes
    // them as 2 and 6 bytes, unlike standard UTF-8.
    const std::string samples[] = {"", "sd/Common0.plist", std::string("nul\0inside", 10), "Père Noël",
                                   "\xF0\x9F\x8E\x81 present"};
    for (const std::string& s : samples) {
        jstring j = JniHelper::newString(e, s);
        EXPECT_EQ(JniHelper::jstringToString(e, j), s);
        e->DeleteLocalRef(j);
    }
    // Broken UTF-8 arrives as replacement characters, never as a JNI abort.
    jstring broken = JniHelper::newString(e, "a\xC3(b\xFF");
    EXPECT_EQ(JniHelper::jstringToString(e, broken), "a\xEF\xBF\xBD(b\xEF\xBF\xBD");
    EXPECT_EQ(JniHelper::jstringToString(e, nullptr), "");
}

class JavaHttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        JNIEnv* e = env();
        jclass server = JniHelper::findClass(e, "com.quorvel.toytest.TestServer");
        ASSERT_NE(server, nullptr);
        // SetUp runs before each test, but a static is initialized once, so the tests share one
        // server and its port.
        static int port = e->CallStaticIntMethod(server, e->GetStaticMethodID(server, "start", "()I"));
        ASSERT_FALSE(JniHelper::clearException(e));
        base = "http://127.0.0.1:" + std::to_string(port);
    }
    std::string base;
    // googletest builds a new fixture for each test, so no transport is carried from one test to
    // the next.
    std::unique_ptr<PlatformHttp> http = createJavaHttp();
};

TEST_F(JavaHttpTest, KeepsTheDesktopTransportsLimits) {
    HttpLimits loopback;
    loopback.allowPlainHttp = true;
    // Copied after plain HTTP was allowed, so this and the next differ from loopback in one limit
    // each. Otherwise their rows would be refused before reaching the cap or the timeout.
    HttpLimits smallCap = loopback;
    smallCap.maxBodyBytes = 1000;
    HttpLimits quick = loopback;
    quick.totalTimeoutMs = 300;
    struct Case {
        const char* what;
        std::string url;
        HttpLimits limits;
        int status;
        std::string body;
        std::string error;  // a piece of it; "" for none
    };
    // Rows that fail expect status 0 and no body, even where the server had begun to answer. The
    // hop/3 and hop/4 rows share their limits and so fix the redirect limit from both sides; the
    // two cap rows differ in whether the size is known beforehand.
    const Case cases[] = {
        {"an answer", base + "/ok", loopback, 200, "hello", ""},
        {"an error status keeps its body", base + "/missing", loopback, 404, "nope", ""},
        {"a declared body over the cap", base + "/big", smallCap, 0, "", "cap of 1000 bytes"},
        {"a streamed body over the cap", base + "/bigchunked", smallCap, 0, "", "cap of 1000 bytes"},
        {"redirects up to the limit", base + "/hop/3", loopback, 200, "arrived", ""},
        {"one redirect too many", base + "/hop/4", loopback, 0, "", "too many redirects"},
        {"plain HTTP unless allowed", base + "/ok", HttpLimits(), 0, "", "refused: http"},
        {"other schemes never", "ftp://127.0.0.1/x", loopback, 0, "", "refused: ftp"},
        {"the total time limit", base + "/slow", quick, 0, "", "timed out"},
        {"no server", "http://127.0.0.1:1/", loopback, 0, "", "Connect"},
        {"a broken address", "not a url", loopback, 0, "", "bad address"},
    };
    // The abort flag, never raised here, so a failing row fails by its limits or its address.
    const std::atomic<bool> running{false};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HttpResult r = http->get(c.url, c.limits, running);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(std::string(r.body.begin(), r.body.end()), c.body);
        // An empty piece is found in any text, so the rows without an error need an exact
        // comparison.
        if (c.error.empty()) {
            EXPECT_EQ(r.error, "");
        } else {
            EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        }
    }
}

// The peer is checked: a server whose certificate nobody vouches for gets no request through.
TEST_F(JavaHttpTest, RefusesAnHttpsServerItCannotTrust) {
    JNIEnv* e = env();
    jclass server = JniHelper::findClass(e, "com.quorvel.toytest.TestServer");
    ASSERT_NE(server, nullptr);
    const int port =
        e->CallStaticIntMethod(server, e->GetStaticMethodID(server, "startTls", "(Ljava/lang/String;)I"),
                               JniHelper::newString(e, ANDROID_TEST_CLASSES "/selfsigned.p12"));
    ASSERT_FALSE(JniHelper::clearException(e));
    const std::atomic<bool> running{false};
    // The default limits do for HTTPS; only plain HTTP has to be allowed.
    HttpResult r = http->get("https://127.0.0.1:" + std::to_string(port) + "/ok", HttpLimits(), running);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.body.empty());
    // The exception's name tells a refused certificate from a server that could not be reached,
    // which would also give status 0.
    EXPECT_NE(r.error.find("SSLHandshakeException"), std::string::npos) << r.error;
}

// Nothing about the device goes out: the platform's own User-Agent names the phone's model and build.
TEST_F(JavaHttpTest, SendsAFixedUserAgent) {
    HttpLimits loopback;
    loopback.allowPlainHttp = true;
    const std::atomic<bool> running{false};
    HttpResult r = http->get(base + "/agent", loopback, running);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(std::string(r.body.begin(), r.body.end()), "ToyWorkshop/1.0");
}

// The length header is read by hand (the platform's long reader needs API 24); whatever it holds
// that is not a plain length counts as no length, and the streamed cap still applies.
TEST(HttpFetcherLength, ReadsOnlyPlainLengths) {
    JNIEnv* e = env();
    jclass fetcher = JniHelper::findClass(e, "com.quorvel.toyworkshop.HttpFetcher");
    ASSERT_NE(fetcher, nullptr);
    jmethodID parse = e->GetStaticMethodID(fetcher, "declaredLength", "(Ljava/lang/String;)J");
    ASSERT_NE(parse, nullptr);
    const struct {
        const char* header;  // nullptr: no header
        jlong length;
    } cases[] = {
        {nullptr, -1},
        {"", -1},
        {"0", 0},
        {"2000", 2000},
        {" 42 ", 42},
        {"3000000000", 3000000000LL},
        {"-5", -1},
        {"+5", -1},
        {"12abc", -1},
        {"1 2", -1},
        {"0x10", -1},
        {"999999999999999999", 999999999999999999LL},
        {"9999999999999999999", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header ? c.header : "(none)");
        jstring header = c.header ? JniHelper::newString(e, c.header) : nullptr;
        EXPECT_EQ(e->CallStaticLongMethod(fetcher, parse, header), c.length);
        EXPECT_FALSE(JniHelper::clearException(e));
    }
}

TEST_F(JavaHttpTest, StopsWhenTheClientShutsDown) {
    HttpLimits loopback;
    loopback.allowPlainHttp = true;
    // Raised before the call. The same address and limits give 200 in the table above, so the flag
    // alone makes the difference.
    const std::atomic<bool> aborting{true};
    HttpResult r = http->get(base + "/ok", loopback, aborting);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.error.find("aborted"), std::string::npos) << r.error;
}

}  // namespace
