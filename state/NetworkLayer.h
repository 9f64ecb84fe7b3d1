#pragma once
// The base of every screen, panel and cell that calls the game server. It sits beside the
// screen's engine base:
//
//   class WorldLayer : public engine::Layer, public NetworkLayer { ... };
//
// It keeps the screen's requests in flight, so that a screen that leaves can cut them loose
// (cleanNetworkRequests: a late answer then reaches no handler), and it declares the answer
// handlers of every game-server call as virtual operations with empty bodies, which the screen
// that sends the call overrides. Sending a call from a screen:
//
//   auto* request = new engine::HttpRequest();
//   request->setRequestType(engine::HttpRequest::Type::GET);
//   request->setUrl(ServerConfig::apiUrl("getGiftCount?id=" + engine::HttpClient::urlEncode(facebookId)));
//   request->setResponseCallback(networkCallback(&NetworkLayer::getGiftCountResponse));
//   sendNetworkRequest(request);
//   request->release();
//
// (or sendGetRequest(url, &NetworkLayer::getGiftCountResponse) for the same four steps).
// Every handler takes its request out of the list first: removeNetworkRequest(response->getHttpRequest()).
//
// Calls that no screen answers go straight to the engine's HTTP client and enter no list: the
// profile upload (its own queue in ProfileSync reads the answers) and the calls whose answer is
// not used.
#include <rapidjson/document.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/HttpClient.h"

// How a user document from the server turned out (NetworkLayer::restoreFromDocument).
enum class UserDocumentResult {
    MemberRejected,       // a member of the wrong kind or out of range: nothing applied
    NoProfile,            // no "profile" member; ask again
    ProfileNotDecodable,  // "profile" is not hex text of a JSON object; nothing of it applied
    NoStoredProfile,      // "profile" is null: the server holds none yet; the jackpots were reset
    ProfileApplied,       // the profile's members were applied
};

class NetworkLayer {
public:
    using Handler = void (NetworkLayer::*)(engine::HttpClient*, engine::HttpResponse*);
    using Callback = engine::HttpRequest::ccHttpRequestCallback;

    NetworkLayer();
    NetworkLayer(const NetworkLayer&) = delete;
    NetworkLayer& operator=(const NetworkLayer&) = delete;

    // ---- The in-flight list ----

    // Appends the request and takes one reference on it; sends nothing.
    void addNetworkRequest(engine::HttpRequest* request);
    // addNetworkRequest, then hands the request to the engine's HTTP client. The caller releases
    // its own reference right after.
    void sendNetworkRequest(engine::HttpRequest* request);
    // Erases every entry equal to the request, releasing it once per entry; a request that is
    // not listed changes nothing.
    void removeNetworkRequest(engine::HttpRequest* request);
    // Cuts every listed request loose: empties its answer callback, releases it, empties the list
    // (new requests may be sent afterwards). A pending repeat of the user-info request is dropped too.
    void cleanNetworkRequests();
    const std::vector<engine::HttpRequest*>& getNetworkRequests() const { return networkRequests; }

    // ---- Binding answers ----

    // A callback that calls the handler on this object through the virtual table, so that the
    // override of the screen's class runs.
    Callback networkCallback(Handler handler) { return callbackFor(this, handler); }
    // A callback that calls a member of the screen's own class.
    template <typename T>
    static Callback callbackFor(T* target, void (T::*handler)(engine::HttpClient*, engine::HttpResponse*)) {
        return [target, handler](engine::HttpClient* client, engine::HttpResponse* response) {
            (target->*handler)(client, response);
        };
    }
    // Builds a GET request for the URL with the handler bound on this object (and the tag), sends
    // it with sendNetworkRequest and gives up the creator's reference.
    void sendGetRequest(const std::string& url, Handler handler, const std::string& tag = std::string());

    // ---- The 26 operations, in their order ----

    virtual void on_getfriend_response(engine::HttpClient* client, engine::HttpResponse* response) {}
    virtual void on_checkGift_response(engine::HttpClient* client, engine::HttpResponse* response) {}
    virtual void getMessageResponse(engine::HttpClient* client, engine::HttpResponse* response) {}
    virtual void on_game_timer_response(engine::HttpClient* client, engine::HttpResponse* response) {}
    virtual void on_fb_id_response(engine::HttpClient* client, engine::HttpResponse* response) {}
    virtual void save_photo(engine::HttpClient* client, engine::HttpResponse* response) {}
    virtual void on_update_timer_response(engine::HttpClient* client, engine::HttpResponse* response) {}
    virtual void getGiftCountResponse(engine::HttpClient* client, engine::HttpResponse* response) {}
    virtual void on_http_response(engine::HttpClient* client, engine::HttpResponse* response) {}
    virtual void on_waitforcontinue_response(engine::HttpClient* client, engine::HttpResponse* response) {}
    virtual void on_receive_gift_response(engine::HttpClient* client, engine::HttpResponse* response) {}
    virtual void on_send_gift_response(engine::HttpClient* client, engine::HttpResponse* response) {}
    virtual void response_getList(engine::HttpClient* client, engine::HttpResponse* response) {}
    virtual void onImageDownLoaded(engine::HttpClient* client, engine::HttpResponse* response) {}
    virtual void on_assets_download_cb(engine::HttpClient* client, engine::HttpResponse* response) {}
    virtual void on_createuser_response(engine::HttpClient* client, engine::HttpResponse* response) {}
    virtual void on_find_friend_response(engine::HttpClient* client, engine::HttpResponse* response) {}
    virtual void set_friend_count(engine::HttpClient* client, engine::HttpResponse* response) {}
    virtual void on_checkbank_response(engine::HttpClient* client, engine::HttpResponse* response) {}
    virtual void on_get_gift_count_response(engine::HttpClient* client, engine::HttpResponse* response) {}
    virtual void notificate_gift_count(engine::HttpClient* client, engine::HttpResponse* response) {}
    // Sends GET apiBase + "/getUserInfo?Version=1&id=<facebookId>", answered by getUserInfo.
    virtual void getUserInfoRequest();
    // The profile answer: takes its request out of the list, parses the body and applies it with
    // restoreFromDocument; then clears needLoad and calls getPromoTime. Overrides call it first.
    // - No answer, an HTTP error, a body that is not a JSON object, or an answer without a
    //   "profile" member: the request is sent again after a pause, a bounded number of times in a
    //   row (see setUserInfoRetryPolicy); after the last failure it gives up.
    // - No integer "flag": the answer is dropped.
    // - "flag" 0 (the server knows no such player): getPromoTime at once, the record untouched.
    // - A member rejected or a stored profile that cannot be decoded: the start-up goes on with
    //   getPromoTime, nothing is uploaded over the server's copy (profileRestored stays clear) and
    //   the player is told that progress cannot be saved.
    virtual void getUserInfo(engine::HttpClient* client, engine::HttpResponse* response);
    virtual void getPromoTime() {}
    // GET host + "/Resources/World%d.zip", tagged with getWorldAssetsZipFile(world).
    virtual void downloadWorldCharacter(int world);
    // Writes a successful download to the tag's path: only a body that opens as a zip, through a
    // temporary file renamed into place; a failed or broken download leaves an earlier file alone.
    virtual void on_downloadWorldCharacter_response(engine::HttpClient* client, engine::HttpResponse* response);

    // ---- The user document ----

    // Applies a parsed user answer to _cData: "tournamentCredit", "tournamentWinCount", "level"
    // (minus one, clamped to 0..299, then the machine unlocks), the scratch tier, "credit", the
    // timers "scratch_time", "spin_time", "ticket_time" (now + seconds into the preference keys
    // "LAST_FREE_SCRATCH_TIME", "LAST_FREE_SPIN_TIME", "LAST_FREE_TICKET_TIME"), then the
    // hex-encoded "profile". Every member is checked first (userDocumentProblem): one of another
    // kind or out of range rejects the whole document and nothing is applied. Sets
    // profileRestored (the upload may run) for NoStoredProfile and ProfileApplied.
    static UserDocumentResult restoreFromDocument(const rapidjson::Value& document);
    // The name of the first member restoreFromDocument reads that is of the wrong kind or out of
    // range ("credit" a number in 0..kMaxCredits, "level" an integer of at least 1, ...), or null
    // when every member present fits. A root that is not an object gives "".
    static const char* userDocumentProblem(const rapidjson::Value& document);
    // The largest credit balance the game server keeps.
    static constexpr double kMaxCredits = 1e15;
    // restoreFromDocument, true for NoStoredProfile and ProfileApplied.
    static bool updateFromDocument(const rapidjson::Value& document);

    // Failed user-info answers in a row before getUserInfo gives up, and the pause before each
    // repeat (defaults 5 and 2 seconds). The pause runs on the engine clock, counted while the
    // main-thread queue is drained (every frame).
    static void setUserInfoRetryPolicy(int maxRepeats, double pauseSeconds);
    static constexpr int kDefaultUserInfoRepeats = 5;
    static constexpr double kDefaultUserInfoPause = 2.0;

protected:
    // Not virtual: a screen is destroyed through its engine base, never through this class.
    // Every listed request loses its callback and is released.
    ~NetworkLayer();

    // The bounded repeats of the user-info request, for overrides of getUserInfo: a failed answer
    // sends getUserInfoRequest again after the pause and returns true, or, once the repeats in a
    // row are used up, starts the count afresh and returns false (the caller decides what the
    // player sees). A usable answer ends the run of failures.
    bool userInfoFailed();
    void userInfoAnswered() { _userInfoFailures = 0; }

private:

    std::vector<engine::HttpRequest*> networkRequests;
    int _userInfoFailures = 0;
    // Alive while a delayed repeat may still run for this object; replaced by cleanNetworkRequests.
    std::shared_ptr<int> _repeatToken;
};
