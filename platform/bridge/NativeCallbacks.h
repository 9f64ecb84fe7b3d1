#pragma once
// Native methods: the functions the Java side calls into the library. Each is a plain
// extern "C" function with its JNI name, declared and defined by the module that owns it, e.g.
//
//   extern "C" JNIEXPORT void JNICALL
//   Java_com_example_Plugin_nativeCallback(JNIEnv* env, jobject thiz, jint index, jstring text, jint error);
//
// On the desktop, tests and the app call them directly, with the environment of
// bridge::JavaBridge::getEnv() and arguments made by it (NewStringUTF, newStringArray).
// A native method that may be called on another thread hands its work to the main thread with
// runOnMainThread, after copying what it needs out of its JNI arguments.
#include <functional>
#include <string>

#include "bridge/JavaBridge.h"
#include "bridge/Jni.h"

namespace bridge {

// Queues work for the main thread (run at the start of the next frame).
void runOnMainThread(std::function<void()> work);

// The text of a Java string ("" for a null string), releasing the UTF characters it pinned.
std::string stringFromJava(JNIEnv* env, jstring text);

}  // namespace bridge
