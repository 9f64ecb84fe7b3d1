#pragma once
// The app's Java activity class, whose static methods the store's bridges (analytics, ads, the
// store page) call through bridge::JavaBridge.
inline constexpr const char* kAppActivityClass = "com/quenara/slots/AppActivity";
