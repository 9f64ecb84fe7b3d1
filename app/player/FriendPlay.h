#pragma once
// The friend zone as the headless player plays it, on the live lobby once the player is signed in:
//
// - a friend made on the game server with the player's own calls: a second player (createUser),
//   the friendship (inviteFriend) and a coins gift from the friend to the player (sendGift);
// - the lobby entered again (the profile screen and back), its gift badge showing the gift;
// - the gift button, receive, the friend zone listing the gift, its claim (the credits through the
//   ledger, both badges cleared, one upload) and the zone closed;
// - the gift button, send, the friend zone listing the friend, the coins chosen and sent twice (the
//   second refused: one gift a day), and the zone closed;
// - on the server: the friend holds one waiting gift from the player, and the player's gift was
//   claimed once.
//
// Each step reports what it did and what the game showed.
#include <functional>
#include <string>
#include <utility>

class SlotSession;
class WorldLayer;

class FriendPlay {
public:
    using Report = std::function<void(const std::string&)>;
    FriendPlay(SlotSession& session, Report report, std::string friendName = kFriendName)
        : _session(session), _report(std::move(report)), _friendName(std::move(friendName)) {}

    // The friend the run makes.
    static constexpr const char* kFriendId = "1000000000000077";
    static constexpr const char* kFriendName = "Pal Player";

    // The friend and its gift on the server, then the lobby entered again.
    bool makeFriend();
    // The gift claimed in the friend zone.
    bool playReceive();
    // A coins gift sent to the friend, twice.
    bool playSend();
    // The server holds what the run did.
    bool checkServer();

    const std::string& why() const { return _why; }
    // The scale the gift's cell drew the friend's name at, and what the claim paid.
    float nameScale() const { return _nameScale; }
    double claimed() const { return _claimed; }

private:
    bool fail(const std::string& why);
    bool tap(void* item, const std::string& what);
    // The body of a game-server call (with its query), through the engine's HTTP client.
    std::string call(const std::string& query);
    WorldLayer* readyLobby();
    // The gift popup opened from the lobby's gift button and its button of the name tapped, until
    // the friend zone has its list.
    bool openZone(const char* button);
    // The message over the lobby: its title and text reported, its button tapped.
    bool answerMessage(std::string* title = nullptr, std::string* text = nullptr);
    bool closeZone();

    SlotSession& _session;
    Report _report;
    std::string _friendName;
    std::string _why;
    double _claimed = 0;
    float _nameScale = 0;
};
