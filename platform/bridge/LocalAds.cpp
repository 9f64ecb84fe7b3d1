/*
 * Answers video requests inside the process: the handler that install() registers records the kind
 * and, if the outcome is Watched at that moment, passes the answer to PluginResults.
 */
#include "bridge/LocalAds.h"

#include "bridge/JavaBridge.h"

namespace bridge {

LocalAds* LocalAds::getInstance() {
    static LocalAds* instance = new LocalAds();
    return instance;
}

void LocalAds::install(const std::string& activityClass, std::function<void(int kind)> answer) {
    // Removes the earlier registration while _class still names it; once overwritten, that method
    // could no longer be unregistered.
    uninstall();
    _class = activityClass;
    _answer = std::move(answer);
    JavaBridge::getInstance().registerStaticMethod(_class, kVideoMethod, kVideoSignature, [this](const JavaCall& call) {
        request(call.intArg(0));
        return JavaValue();
    });
}

void LocalAds::uninstall() {
    if (_class.empty()) return;
    JavaBridge::getInstance().unregisterStaticMethod(_class, kVideoMethod, kVideoSignature);
    _class.clear();
    _answer = nullptr;
}

void LocalAds::request(int kind) {
    _requests.push_back(kind);
    if (_outcome != VideoOutcome::Watched) return;
    _results.deliver([this, kind] {
        // Counted at delivery, even if uninstall() has cleared the answer function meanwhile.
        ++_watched;
        if (_answer) _answer(kind);
    });
}

void LocalAds::reset() {
    uninstall();
    _results.clear();
    _results.setDelivery(PluginDelivery::NextFrame);
    _outcome = VideoOutcome::NotWatched;
    _requests.clear();
    _watched = 0;
}

}  // namespace bridge
