#pragma once
// The Java activity's rewarded videos on the desktop. install() registers the activity's video
// method (kVideoMethod, kVideoSignature: a static void method taking the video's kind) on the
// activity class in JavaBridge; every call of it is a video request, answered by the chosen
// outcome: Watched calls the answer function with the kind, as the activity calls its native
// video callback when the player has watched the video to the end; NotWatched answers nothing,
// as when the player closes the video early. The answer comes the next frame by default
// (PluginDelivery). The default outcome is NotWatched, so no reward comes unless the app or a
// test says so.
//
// The ads stand-in only answers; what the kind means is the game's. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "bridge/PluginKit.h"

namespace bridge {

enum class VideoOutcome { Watched, NotWatched };

class LocalAds {
public:
    static constexpr const char* kVideoMethod = "showRewardVideoStatic";
    static constexpr const char* kVideoSignature = "(I)V";

    static LocalAds* getInstance();

    // Registers the video method on the class (slashes or dots); `answer` is what the activity
    // calls back for a watched video.
    void install(const std::string& activityClass, std::function<void(int kind)> answer);
    // Removes the video method again: the game then finds no video to show.
    void uninstall();
    bool installed() const { return !_class.empty(); }

    void setOutcome(VideoOutcome outcome) { _outcome = outcome; }
    VideoOutcome outcome() const { return _outcome; }
    void setDelivery(PluginDelivery mode) { _results.setDelivery(mode); }
    size_t deliverHeld() { return _results.deliverHeld(); }

    // The kinds asked for, in order, and the answers given.
    const std::vector<int>& requests() const { return _requests; }
    int watchedCount() const { return _watched; }

    // Uninstalls and forgets the choices, the counts and queued answers.
    void reset();

private:
    LocalAds() = default;
    void request(int kind);

    std::string _class;
    std::function<void(int)> _answer;
    VideoOutcome _outcome = VideoOutcome::NotWatched;
    PluginResults _results;
    std::vector<int> _requests;
    int _watched = 0;
};

}  // namespace bridge
