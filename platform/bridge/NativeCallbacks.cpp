/*
 * Passes work to the main queue and copies Java text into a std::string, which outlives the JNI
 * argument.
 */
#include "bridge/NativeCallbacks.h"

#include "engine/MainQueue.h"

namespace bridge {

void runOnMainThread(std::function<void()> work) { engine::MainQueue::getInstance().post(std::move(work)); }

std::string stringFromJava(JNIEnv* env, jstring text) {
    if (!env || !text) return "";
    const char* chars = env->GetStringUTFChars(text, nullptr);
    // Copied before the release below ends the buffer's validity.
    std::string result = chars ? chars : "";
    if (chars) env->ReleaseStringUTFChars(text, chars);
    return result;
}

}  // namespace bridge
