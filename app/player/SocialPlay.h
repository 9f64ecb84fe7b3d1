#pragma once
// The lobby's social side as the headless player plays it, on the live lobby after the machine:
//
// - the profile screen through the lobby's photo: a nickname with a space typed on the keyboard
//   and sent with the return key, then the sign-in button (the social network's user, the move of
//   the account to the social id, the connect bonus, the picture saved), and back to the lobby;
// - the gift button, the gift popup's receive button and the no-friends popup it leads to, whose
//   invite button opens the friend-invite dialog (answered by the player's own "sendRequests"
//   handler with two friends' ids), then its close button;
// - the lizard bank: its button, the bank popup and its buy button, the popup closed by the
//   purchase.
//
// Each step reports what it did and what the game showed.
#include <functional>
#include <string>
#include <vector>

class SlotSession;
class WorldLayer;

class SocialPlay {
public:
    using Report = std::function<void(const std::string&)>;
    SocialPlay(SlotSession& session, Report report) : _session(session), _report(std::move(report)) {}

    // The friends the player's invite dialog answers with.
    static const std::vector<std::string>& invitedFriends();

    // The profile screen, the social login and back to the lobby.
    bool playProfile(const std::string& nickname);
    // The gift popup, the no-friends popup and the invitation.
    bool playGifts();
    // The lizard bank bought through its popup.
    bool playLizardBank();

    const std::string& why() const { return _why; }

private:
    bool fail(const std::string& why);
    bool stepUntil(const std::function<bool()>& done, double seconds, const std::string& what);
    bool tap(void* item, const std::string& what);
    WorldLayer* readyLobby();

    SlotSession& _session;
    Report _report;
    std::string _why;
};
