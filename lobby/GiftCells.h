#pragma once
// The rows of the friend zone's list (FriendLayer).
//
// GiftReceiveCell: a gift a friend sent, with the friend's picture and name, the gift's picture and
// a claim button. The claim asks the game server for the gift (as the receiver) and pays it by
// kind: experience, credits through the ledger (coins and idols), or the lizard bank; then the
// friend zone's badge drops, the profile is uploaded and a message says how it went. The claim's
// answer is taken by the cell itself, which its request keeps alive until the answer has been
// handled: a gift the server gave away is paid, once, however late the answer comes and whether or
// not the friend zone is still open. The zone takes the cell out of its list only then.
//
// GiftSendCell: a friend, three gift buttons (experience, coins, bank) and a send button; sending
// tells the game server which gift goes to whom, and a message says how it went.
//
// Both download the friend's social-network picture when no copy is stored under the friend's id
// in the writable path; an id that cannot name a plain file keeps the empty frame and asks for
// nothing.
#include <rapidjson/document.h>

#include <string>

#include "engine/Sprite.h"
#include "lobby/FriendGiftRules.h"
#include "state/NetworkLayer.h"

namespace engine {
class Label;
}

class GiftReceiveCell : public engine::Sprite, private NetworkLayer {
public:
    // A cell of the gift (its sender's id and name, kind, server id and the amount before the VIP
    // factor); nullptr for a kind outside 1..4.
    static GiftReceiveCell* createCell(const std::string& senderId, const std::string& senderName, int kind, int giftId,
                                       int amount);
    using engine::Sprite::init;
    bool init(const std::string& senderId, const std::string& senderName, int kind, int giftId, int amount);

    // The claim button was tapped: the pressed picture and the claim sent, once.
    void onClickClaim();
    // GET "getGift?id=<giftId>&userId=<facebookId>", answered by on_receive_gift_response.
    void receiveGift();
    void on_receive_gift_response(engine::HttpClient* client, engine::HttpResponse* response) override;

    // The friend's picture from the social network, answered by save_photo.
    void getPhoto();
    void save_photo(engine::HttpClient* client, engine::HttpResponse* response) override;

    // A claim was sent (a further tap does nothing).
    bool isClaiming() const { return claiming; }
    // The claim's answer has been handled (whatever it said).
    bool claimHandled() const { return handled; }
    // The friend zone's pause after the tap is over: the zone removes the cell once the answer is
    // handled too (at once when it already is).
    void claimPauseOver();
    size_t pendingRequests() const { return getNetworkRequests().size(); }

    engine::Sprite* photo = nullptr;
    engine::Sprite* photoFrame = nullptr;
    engine::Sprite* separator = nullptr;
    engine::Label* nameLabel = nullptr;
    engine::Label* captionLabel = nullptr;
    engine::Sprite* claimButton = nullptr;
    engine::Sprite* giftPicture = nullptr;
    std::string senderId;
    std::string senderName;
    int giftId = 0;
    int kind = 0;
    int reward = 0;
    rapidjson::Document document;
    // Where the messages go: above 10 the slot screen, else the lobby (the friend zone's origin).
    int origin = 0;

private:
    void claimDone();
    bool claiming = false;
    bool handled = false;
    bool pauseOver = false;
};

class GiftSendCell : public engine::Sprite, private NetworkLayer {
public:
    static GiftSendCell* createCell(const std::string& friendId, const std::string& friendName);
    using engine::Sprite::init;
    bool init(const std::string& friendId, const std::string& friendName);
    void onExit() override;

    // Select a gift (1 experience, 2 coins, 3 bank) and show a gift button unselected; the fourth
    // release does nothing.
    void onClickGift1();
    void onClickGift2();
    void onClickGift3();
    void onReleaseGift1();
    void onReleaseGift2();
    void onReleaseGift3();
    void onReleaseGift4();
    // Nothing while no gift is chosen; else the pressed send button and sendGift.
    void onClickSend();
    void onReleaseSend();
    // GET "sendGift?sender=..&receiver=..&type=..&amount=..", answered by on_send_gift_response.
    void sendGift();
    void on_send_gift_response(engine::HttpClient* client, engine::HttpResponse* response) override;

    void getPhoto();
    void save_photo(engine::HttpClient* client, engine::HttpResponse* response) override;
    size_t pendingRequests() const { return getNetworkRequests().size(); }

    engine::Sprite* photo = nullptr;
    engine::Sprite* photoFrame = nullptr;
    engine::Sprite* separator = nullptr;
    engine::Label* nameLabel = nullptr;
    engine::Label* captionLabel = nullptr;
    engine::Sprite* sendButton = nullptr;
    engine::Sprite* xpButton = nullptr;
    engine::Sprite* coinButton = nullptr;
    engine::Sprite* bankButton = nullptr;
    std::string friendId;
    std::string friendName;
    int selectedKind = 0;
    rapidjson::Document document;
    int origin = 0;
};
