/*
 * Checks the bridge in both directions: C++ calls to static Java methods that are registered by
 * class, name and signature, and native methods that a Java thread enters. A call whose method is
 * found and whose arguments fit goes to the handler or fixed answer and into the call record;
 * otherwise it counts as missed and yields a zero value. Native work takes the other path, through
 * the main queue, and takes effect when the test drains that queue. The bridge is one shared
 * object, so registrations and records carry over until a reset.
 */
#include <gtest/gtest.h>

#include <thread>

#include "bridge/JavaBridge.h"
#include "bridge/NativeCallbacks.h"
#include "engine/Log.h"
#include "engine/MainQueue.h"

using bridge::JavaBridge;
using bridge::JavaCall;
using bridge::JavaValue;

namespace {

const char* kActivity = "com/example/app/AppActivity";

// Resets the shared bridge on both sides of a test, so registrations, recorded calls and the
// record limit do not leak into the next one. Handlers registered in the tests capture locals by
// reference, so the reset in TearDown also drops them once those locals are gone.
class JavaBridgeTest : public ::testing::Test {
protected:
    void SetUp() override { JavaBridge::getInstance().reset(); }
    void TearDown() override { JavaBridge::getInstance().reset(); }
    JavaBridge& bridge = JavaBridge::getInstance();
};

// A native method as a module would define it: copies its string argument out, releases what it
// fetched, and hands the work to the main thread.
std::vector<std::string> g_invited;
// The count comes from the caller and is not compared with the array length. An index past the end
// gives a null element, which stringFromJava turns into an empty string, so a count that is too
// high would add empty ids.
extern "C" void Java_com_example_Plugin_nativeInviteCallback(JNIEnv* env, jobject, jobjectArray ids, jint count) {
    std::vector<std::string> copied;
    for (jint i = 0; i < count; ++i) {
        auto id = static_cast<jstring>(env->GetObjectArrayElement(ids, i));
        copied.push_back(bridge::stringFromJava(env, id));
        // Released inside the loop, so that the number of live local references does not grow with
        // the length of the array.
        env->DeleteLocalRef(id);
    }
    // The copies are captured by value because this function has returned by the time the queue
    // runs the work. Appending there also keeps g_invited on the main thread, so it needs no lock.
    bridge::runOnMainThread([copied] { g_invited.insert(g_invited.end(), copied.begin(), copied.end()); });
}

}  // namespace

TEST_F(JavaBridgeTest, MissingMethodDoesNothingAndReturnsZeroAnswers) {
    EXPECT_FALSE(JavaBridge::getStaticMethodInfo(kActivity, "getCountryCode", "()Ljava/lang/String;"));
    EXPECT_EQ(JavaBridge::callStaticStringMethod(kActivity, "getCountryCode", "()Ljava/lang/String;"), "");
    EXPECT_EQ(JavaBridge::callStaticIntMethod(kActivity, "count", "()I"), 0);
    EXPECT_FALSE(JavaBridge::callStaticBooleanMethod(kActivity, "ready", "()Z"));
    JavaBridge::callStaticVoidMethod("com/example/facebook/SendRequestsPlugin", "sendRequests", "(I)V", 0);
    EXPECT_TRUE(bridge.calls().empty());
    // Four and not five: asking with getStaticMethodInfo is no call, so it leaves no missed entry.
    ASSERT_EQ(bridge.missedCalls().size(), 4u);
    EXPECT_EQ(bridge.missedCalls()[3].methodName, "sendRequests");
}

TEST_F(JavaBridgeTest, RegisteredMethodsAreRecordedAndAnswered) {
    // Setting an answer is enough to make the method known; there is no separate
    // registerStaticMethod for it.
    bridge.setStaticMethodAnswer(kActivity, "getCountryCode", "()Ljava/lang/String;", JavaValue(std::string("NO")));
    bridge.registerStaticMethod(kActivity, "showURL", "(Ljava/lang/String;)V");
    std::vector<JavaCall> seen;
    bridge.registerStaticMethod(kActivity, "logBuyIapEvent", "(Ljava/lang/String;IIIIIIIILjava/lang/String;DI)V",
                                [&](const JavaCall& c) { seen.push_back(c); return JavaValue(); });
    bridge.registerStaticMethod("com.example.app.AppActivity", "sum", "(IJ)J", [](const JavaCall& c) {
        return JavaValue(c.longArg(0) + c.longArg(1));
    });

    EXPECT_TRUE(JavaBridge::getStaticMethodInfo(kActivity, "getCountryCode", "()Ljava/lang/String;"));
    EXPECT_EQ(JavaBridge::callStaticStringMethod(kActivity, "getCountryCode", "()Ljava/lang/String;"), "NO");
    const std::string url = "https://example.com/info";
    JavaBridge::callStaticVoidMethod(kActivity, "showURL", "(Ljava/lang/String;)V", url.c_str());
    JavaBridge::callStaticVoidMethod(kActivity, "logBuyIapEvent", "(Ljava/lang/String;IIIIIIIILjava/lang/String;DI)V",
                                     "Monthly Card", 5000000, 3, 120, 1, 4, 0, 0, 2, std::string("0d:1h:2m:3s"),
                                     4.99, 5000000);
    // Class names with dots are the same class; an int passed for a J widens.
    EXPECT_EQ(JavaBridge::callStaticLongMethod(kActivity, "sum", "(IJ)J", 40, 2), 42);

    ASSERT_EQ(bridge.callsTo("showURL").size(), 1u);
    EXPECT_EQ(bridge.callsTo("showURL")[0].stringArg(0), url);
    ASSERT_EQ(seen.size(), 1u);
    const JavaCall& buy = seen[0];
    // One string, eight ints at 1 to 8, a string at 9, the double at 10 and a last int at 11 make
    // twelve. String arguments may be passed as a literal, a char pointer or a std::string.
    ASSERT_EQ(buy.args.size(), 12u);
    EXPECT_EQ(buy.stringArg(0), "Monthly Card");
    EXPECT_EQ(buy.intArg(1), 5000000);
    EXPECT_EQ(buy.intArg(5), 4);
    EXPECT_EQ(buy.stringArg(9), "0d:1h:2m:3s");
    EXPECT_DOUBLE_EQ(buy.doubleArg(10), 4.99);
    // The calls to getCountryCode, showURL, logBuyIapEvent and sum, whether they were answered by
    // a handler, a fixed value or nothing.
    EXPECT_EQ(bridge.calls().size(), 4u);
    EXPECT_TRUE(bridge.missedCalls().empty());
}

TEST_F(JavaBridgeTest, ArgumentsThatDoNotFitTheSignatureAreRefused) {
    bool called = false;
    bridge.registerStaticMethod(kActivity, "showRewardVideoStatic", "(I)V", [&](const JavaCall&) {
        called = true;
        return JavaValue();
    });
    engine::LogCapture logs;
    JavaBridge::callStaticVoidMethod(kActivity, "showRewardVideoStatic", "(I)V");          // too few
    JavaBridge::callStaticVoidMethod(kActivity, "showRewardVideoStatic", "(I)V", 1, 2);    // too many
    JavaBridge::callStaticVoidMethod(kActivity, "showRewardVideoStatic", "(I)V", "text");  // wrong kind
    JavaBridge::callStaticVoidMethod(kActivity, "showRewardVideoStatic", "(I)V", 1.5);     // a double for an I
    // The argument fits here, but the return kind is checked as well, and before the handler runs:
    // called is still false below.
    EXPECT_EQ(JavaBridge::callStaticStringMethod(kActivity, "showRewardVideoStatic", "(I)V", 1), "");  // void is not a string
    EXPECT_FALSE(called);
    EXPECT_EQ(bridge.missedCalls().size(), 5u);
    EXPECT_EQ(logs.lines().size(), 5u);
    JavaBridge::callStaticVoidMethod(kActivity, "showRewardVideoStatic", "(I)V", 3);
    EXPECT_TRUE(called);
}

// The kinds are one letter per parameter: T for a String, L for another object and [ for an array
// whatever its elements are. So ZZZ[I[Ljava/lang/String;Landroid/app/Activity;J gives ZZZ[[LJ.
TEST(JavaBridgeSignature, ParsesParameterAndReturnKinds) {
    struct Case { const char* sig; bool ok; std::string params; char ret; };
    const Case cases[] = {
        {"()V", true, "", 'V'},
        {"(I)V", true, "I", 'V'},
        {"()Ljava/lang/String;", true, "", 'T'},
        {"(IIIIIIIILjava/lang/String;FIIIIIIIIIIIIIIII)V", true, "IIIIIIIITFIIIIIIIIIIIIIIII", 'V'},
        {"(ZZZ[I[Ljava/lang/String;Landroid/app/Activity;J)D", true, "ZZZ[[LJ", 'D'},
        {"", false, "", 0},
        {"I)V", false, "", 0},
        {"(I", false, "", 0},
        {"(V)V", false, "", 0},
        {"(L;)V", false, "", 0},
        {"(Ljava/lang/String)V", false, "", 0},
        {"(I)VV", false, "", 0},
        {"(Q)V", false, "", 0},
    };
    for (const auto& c : cases) {
        std::vector<char> params;
        char ret = 0;
        EXPECT_EQ(JavaBridge::parseSignature(c.sig, params, ret), c.ok) << c.sig;
        // For a refused signature just the result is compared, so callers should not rely on what
        // is left in params and ret.
        if (c.ok) {
            EXPECT_EQ(std::string(params.begin(), params.end()), c.params) << c.sig;
            EXPECT_EQ(ret, c.ret) << c.sig;
        }
    }
    engine::LogCapture logs;
    JavaBridge::getInstance().registerStaticMethod(kActivity, "broken", "(I");
    EXPECT_FALSE(JavaBridge::getStaticMethodInfo(kActivity, "broken", "(I"));
    EXPECT_TRUE(logs.contains("not a JNI signature"));
}

TEST_F(JavaBridgeTest, NativeMethodsReleaseTheirReferencesAndRunOnTheMainThread) {
    JNIEnv* env = JavaBridge::getEnv();
    jobjectArray ids = env->newStringArray({"1001", "1002", "1003"});
    EXPECT_EQ(env->GetArrayLength(ids), 3);
    EXPECT_EQ(env->GetObjectArrayElement(ids, 3), nullptr);
    EXPECT_EQ(env->GetObjectArrayElement(ids, -1), nullptr);
    // Taken while ids is alive, so the array's own reference is part of the number that must come
    // back after the callback.
    size_t before = env->localRefCount();

    g_invited.clear();
    std::thread javaThread([&] { Java_com_example_Plugin_nativeInviteCallback(env, nullptr, ids, 3); });
    // Joined before the check, so the empty list below is no matter of timing: the work is in the
    // queue and waits for this thread to drain it.
    javaThread.join();
    EXPECT_TRUE(g_invited.empty());  // not yet: handed to the main thread
    engine::MainQueue::getInstance().drain();
    EXPECT_EQ(g_invited, (std::vector<std::string>{"1001", "1002", "1003"}));
    EXPECT_EQ(env->localRefCount(), before);
    EXPECT_EQ(env->outstandingStringChars(), 0);

    jstring text = env->NewStringUTF("https://graph.example/me?access_token=abc");
    EXPECT_EQ(bridge::stringFromJava(env, text), "https://graph.example/me?access_token=abc");
    EXPECT_EQ(bridge::stringFromJava(env, nullptr), "");
    EXPECT_EQ(env->GetStringUTFChars(nullptr, nullptr), nullptr);
    env->DeleteLocalRef(text);
    env->DeleteLocalRef(ids);
    EXPECT_EQ(env->localRefCount(), 0u);
}

TEST_F(JavaBridgeTest, CallRecordKeepsTheNewestCallsAndCountsEverything) {
    bridge.registerStaticMethod(kActivity, "logEvent", "(I)V");
    bridge.setRecordLimit(3);
    // The values 0 to 4 go through a window of 3, which leaves 2, 3 and 4, while callCount still
    // says 5. Missed calls have a list and a count of their own and push nothing out of this
    // window.
    for (int i = 0; i < 5; ++i) JavaBridge::callStaticVoidMethod(kActivity, "logEvent", "(I)V", i);
    for (int i = 0; i < 2; ++i) JavaBridge::callStaticVoidMethod(kActivity, "missing", "()V");

    const auto calls = bridge.calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls.front().intArg(0), 2);
    EXPECT_EQ(calls.back().intArg(0), 4);
    EXPECT_EQ(bridge.callsTo("logEvent").size(), 3u);
    EXPECT_EQ(bridge.callCount(), 5u);
    EXPECT_EQ(bridge.missedCalls().size(), 2u);
    EXPECT_EQ(bridge.missedCallCount(), 2u);

    // The default window bounds a long session; keeping everything keeps every call.
    bridge.reset();
    // The reset dropped the registration, and it also put the record limit back to its default.
    bridge.registerStaticMethod(kActivity, "logEvent", "(I)V");
    const size_t many = JavaBridge::kDefaultRecordLimit * 2;
    for (size_t i = 0; i < many; ++i) JavaBridge::callStaticVoidMethod(kActivity, "logEvent", "(I)V", 1);
    EXPECT_EQ(bridge.calls().size(), JavaBridge::kDefaultRecordLimit);
    EXPECT_EQ(bridge.callCount(), many);
    bridge.setRecordLimit(JavaBridge::kKeepEverything);
    for (size_t i = 0; i < many; ++i) JavaBridge::callStaticVoidMethod(kActivity, "logEvent", "(I)V", 1);
    // Lifting the limit does not bring back calls that were dropped earlier: the full default
    // window is still there and the new calls are added to it.
    EXPECT_EQ(bridge.calls().size(), JavaBridge::kDefaultRecordLimit + many);

    bridge.clearCalls();
    EXPECT_EQ(bridge.callCount(), 0u);
    EXPECT_TRUE(bridge.calls().empty());
}
