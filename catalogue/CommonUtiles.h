#pragma once
// Static helpers that screens of every subsystem share: the popup open and close animations, the
// curtains around bonus games, the pending purchase-result code, the accumulated play time, the
// play session with its analytics events, the registration of a new player, the friend-invite
// report and the ask-for-review prompt.
//
// Preference keys (the engine's preference store):
//   "purchase"      int     pending purchase-result code
//   "total_time"    int     base time (seconds since the epoch) of the next play-time addition
//   "total_day", "total_hour", "total_min", "total_sec"   int   accumulated play time
//   "session_AFR"   int     ask-for-review prompts shown since launch (the launch resets it)
//   "sessionTime"   double  start of the play session's current stretch (seconds since the epoch)
//   "facebookId", "facebookName"   string   the player's id and name on the game server
#include <string>

namespace engine {
class FiniteTimeAction;
class Node;
class Sprite;
}  // namespace engine

class CommonUtiles {
public:
    // The tag of the popup open and close actions.
    static constexpr int kPopupActionTag = 4096;
    // The action duration of animatePopup and animatePopupClose.
    static constexpr float kPopupAnimationSeconds = 0.7f;

    // ---- purchase-result code ----
    // Stores the code as the preference int "purchase" (the node is not used).
    static void checkNotification(int code, engine::Node* node = nullptr);
    // Stores 0 as "purchase".
    static void clearIAPNotification();

    // ---- play time ----
    // Time now minus the preference int "total_time"; 0 when there is no stored base.
    static int getTotalTimeInSeconds();
    // Adds the time since the last call (or since launch) to the stored play time, carries
    // seconds into minutes, minutes into hours and hours into days, stores the four counters,
    // moves "total_time" to now and returns the total as "%dd:%dh:%dm:%ds".
    static std::string getTotalTime();

    // ---- ask-for-review prompt ----
    // Without force: at most one prompt per launch ("session_AFR" counts them). Adds the prompt
    // of the kind to the node's parent at z-order 1000, plays "sound/please0.mp3" (even kinds) or
    // "sound/please1.mp3" (odd kinds) unless sound effects are off, and returns true. Returns
    // false, changing nothing, when the prompt is not due or the node is null or has no parent.
    static bool showAskReview(int kind, engine::Node* node, bool force);

    // ---- play session ----
    // Starts a session once the profile is loaded: "sessionTime" = now, the start credits, the
    // session counters zeroed, the session-start event.
    static void sessionStart();
    // Closes the session's current stretch (the app goes to the background): adds its length to
    // GameData::totalTime, sends the session-end event, zeroes the counters the event reports,
    // counts the session and moves "sessionTime" to now, so the next stretch is measured from here.
    static void sessionEnd();

    // ---- player ----
    // Sets facebookId and facebookName, sends the registration event with the play time
    // "0d:0h:0m:0s" and stores both under "facebookId" and "facebookName". No server request.
    static void registerUser(const std::string& id, const std::string& name);
    // Reports an invited friend: GET <API base>/inviteFriend?userId=<facebookId>&friendId=<id>
    // (both percent-encoded), straight to the HTTP client; the answer is ignored. A null or
    // empty id sends nothing.
    static void insertInvertFriend(const char* friendId);

    // ---- curtains ----
    // Creates the curtain sprites "quenara_perexod_top.png" (anchor (0.5, 0)) and
    // "quenara_perexod_bottom.png" (anchor (0.5, 1)), each stretched to the window's width and
    // half its height. Closed: both at (W / 2, int(H / 2 + 0.5)); open: the top one at (W / 2, H),
    // the bottom one at (W / 2, 0). With a parent the top one is added at z-order 1210 and the
    // bottom one at 1209; without one they are only created.
    static void makeUp(engine::Sprite*& top, engine::Sprite*& bottom, bool closed, engine::Node* parent);

    // ---- popup animations ----
    // Grows the popup from scale 0 back to its scale in 0.7 s with back-out easing (tag 4096).
    // Nothing happens for a null popup or one without a parent. The mode is not used.
    static void animatePopup(engine::Node* popup, int mode = 0);
    // Shrinks the popup to scale 0 (mode 1: fades it out) in 0.7 s with back-in easing, then
    // runs the call-function action when one is given (tag 4096). The popup is not removed by
    // this. Nothing happens for a null popup or one without a parent.
    static void animatePopupClose(engine::Node* popup, int mode = 0, engine::FiniteTimeAction* callFunc = nullptr);
};
