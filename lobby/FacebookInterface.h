#pragma once
// The game's link to the social network.

// The origin of the current social action: 0..10 the lobby and the screens opened from it
// (1 profile, 2 gift send, 3 gift receive, 4 lobby login, 5 lobby gifts), 11..19 the slot screen.
extern int fbIndex;

// The player is logged in to the social network (kept under the preference "facebook_login").
extern bool fb_log_status;

// The social network's dialogs, one instance per process. Until the social login is built the
// dialogs are not opened: the calls return at once.
class FacebookInterface {
public:
    static FacebookInterface* sharedInstance();
    // Opens the friend-invite dialog; the origin index tells whose request it is.
    void sendRequests(int origin);
    // Logs in to the social network for the request index (kept as pendingIndex); the
    // permission text is not used. The login itself comes with the social login.
    void login(int index, const char* permission);
    // Shares the app's link.
    void shareFacebook();
    // The origin of the last request.
    int pendingIndex = 0;
};
