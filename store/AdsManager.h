#pragma once
// The bridge to the app's Java activity for ads, rewarded videos and the support e-mail: static
// operations calling static methods of kAppActivityClass through bridge::JavaBridge. A method the
// activity does not have is skipped.
//
// Rewarded videos: a popup that pays a watched video (the results popup, the double-up game)
// registers itself as the target of its video kind while it is open. showRewardVideo remembers the
// target registered when the video was asked for; the activity's result is delivered only to that
// same target, once, and only while it is still open; a result that nobody asked for, one of
// another kind, or one whose popup has closed in the meantime is ignored.
#include <functional>

// The kinds of rewarded videos (echoed back by the activity).
enum RewardVideoKind : int {
    kRewardVideoLobby = 0,
    kRewardVideoScratch = 1,
    kRewardVideoScratchOffer = 2,
    kRewardVideoTrioOffer = 3,
    kRewardVideoFreeWheel = 4,
    kRewardVideoDoubleWheelWin = 5,
    kRewardVideoDoubleGame = 6,
    kRewardVideoWheelPopup = 7,
    kRewardVideoResults = 8,
};

class AdsManager {
public:
    // "showChartBoostStatic" "()V": an interstitial ad.
    static void showChartboost();
    // "showRewardVideoStatic" "(I)V": a rewarded video of the kind; true when it was asked for.
    static bool showRewardVideo(int kind);
    // The activity's result: a video of the kind was watched.
    static void RewardVideoCallback(int kind);
    // "sendEmail" "()V": the support e-mail.
    static void sendEmail();

    // The target of a kind's video result: an owner token (the popup) and what to do for it.
    static void setRewardVideoTarget(int kind, const void* owner, std::function<void()> deliver);
    // Removes the owner's registration (its popup closes); a pending video for it is dropped.
    static void clearRewardVideoTarget(int kind, const void* owner);
    // Forgets every registration and pending video (tests).
    static void resetRewardVideos();
};
