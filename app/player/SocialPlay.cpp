/*
 * Plays the lobby's social side without a display: the profile screen with nickname and sign-in,
 * the gift popup with its friend invitation, and the lizard bank's purchase. Each play waits for a
 * ready lobby, taps the game's own menu items and then steps the session until the screen or the
 * global state shows the result. A tap that misses or a wait that runs out ends the play with
 * false, its reason passed to the session's player. The lobby's popups are recognised by node
 * name, most of them looked up under one shared tag.
 */
#include "app/player/SocialPlay.h"

#include "app/player/LobbyPlay.h"
#include "app/player/PlayerTaps.h"
#include "app/player/SlotSession.h"
#include "bridge/JavaBridge.h"
#include "catalogue/Helpers.h"
#include "catalogue/ServerConfig.h"
#include "engine/Director.h"
#include "engine/MenuItem.h"
#include "engine/Label.h"
#include "engine/TextFieldTTF.h"
#include "lobby/FacebookInterface.h"
#include "lobby/ProfileScene.h"
#include "lobby/SocialRules.h"
#include "lobby/WorldLayer.h"
#include "state/GameData.h"
#include "store/LStoreManager.h"

using namespace engine;

namespace {

// Empty when nothing hangs under the tag, so a wait comparing names simply goes on until the popup
// appears.
std::string popupName(WorldLayer* lobby) {
    Node* popup = lobby->getChildByTag(101);
    return popup ? popup->getName() : std::string();
}

// A popup of the lobby's own is still there (open, or closing).
bool lobbyPopupThere(WorldLayer* lobby) {
    // Goes by name over all children instead of by tag, so it waits out every one of the three
    // kinds, wherever it hangs in the lobby.
    for (Node* child : lobby->getChildren()) {
        const std::string& name = child->getName();
        if (name == WorldLayer::kGiftPopupName || name == WorldLayer::kNoFriendsPopupName ||
            name == WorldLayer::kBankPopupName)
            return true;
    }
    return false;
}

// The enabled menu item of the name in the subtree.
MenuItem* itemNamed(Node* node, const std::string& name) {
    // Depth first, a node before its children. Null in gives null out, so a popup that has gone
    // ends as a failed tap.
    if (!node) return nullptr;
    if (auto* item = dynamic_cast<MenuItem*>(node); item && node->getName() == name) return item;
    for (Node* child : node->getChildren())
        if (MenuItem* found = itemNamed(child, name)) return found;
    return nullptr;
}

}  // namespace

const std::vector<std::string>& SocialPlay::invitedFriends() {
    static const std::vector<std::string> ids{"100000000000001", "100000000000002"};
    return ids;
}

// The first reason stays in _why; later ones still reach the player.
bool SocialPlay::fail(const std::string& why) {
    if (_why.empty()) _why = why;
    return _session.player().fail(why);
}

// The limit is read from the director's clock, not counted in steps, because a step that waits for
// a server answer takes no game time. The condition is tested before the time, so one that already
// holds costs no frame and one met by the last step still counts.
bool SocialPlay::stepUntil(const std::function<bool()>& done, double seconds, const std::string& what) {
    const double start = Director::getInstance()->getTotalTime();
    while (!done()) {
        if (Director::getInstance()->getTotalTime() - start > seconds) return fail(what);
        if (!_session.stepFrame()) return fail("the session stopped");
    }
    return true;
}

// The pointer must have been a MenuItem* when it became void*: the cast back neither checks nor
// adjusts it. For a null item the message ends after the name, with no miss text.
bool SocialPlay::tap(void* item, const std::string& what) {
    std::string miss;
    if (!item || !tapMenuItem(static_cast<MenuItem*>(item), &miss))
        return fail("the player could not tap " + what + (miss.empty() ? "" : ": " + miss));
    return true;
}

WorldLayer* SocialPlay::readyLobby() {
    LobbyPlay lobby([this] { return _session.stepFrame(); }, _report);
    if (!lobby.waitUntilReady()) {
        fail(lobby.why());
        return nullptr;
    }
    return LobbyPlay::lobbyShown();
}

bool SocialPlay::playProfile(const std::string& nickname) {
    WorldLayer* lobby = readyLobby();
    if (!lobby) return false;
    // Taken before the sign-in, which replaces the global id; the id and the credits are compared
    // with these afterwards.
    const std::string guest = facebookId;
    const double before = _session.record().credits;
    if (!tap(lobby->photoItem, "the lobby's photo")) return false;
    // Waits for the lobby's instance to go as well, so the lobby pointer must not be used from
    // here on.
    if (!stepUntil([] { return ProfileScene::getInstance() && !WorldLayer::getInstance(); }, 5,
                   "the profile screen did not come"))
        return false;
    ProfileScene* profile = ProfileScene::getInstance();
    _report("the profile screen: \"" + profile->nameLabel->getString() + "\"");

    // The nickname, one character at a time, and the return key.
    if (!tap(profile->nicknameItem, "the nickname")) return false;
    // Checked straight after the tap, with no frame between, since the typing below needs the
    // field attached.
    if (!profile->textField->isAttachedWithIME()) return fail("the keyboard did not open for the nickname");
    IMEDispatcher* keyboard = IMEDispatcher::getInstance();
    for (char c : nickname) keyboard->dispatchInsertText(std::string(1, c));
    keyboard->dispatchInsertText("\n");
    _report("nickname typed: \"" + facebookName + "\", sent as \"" + underscoredName(facebookName) + "\"");

    // The sign-in button: the login, the user, the account's move, the bonus and the picture.
    if (!tap(profile->signInItem, "the sign-in button")) return false;
    // The login flag alone is not enough: the spinner must have gone too before the id, credits
    // and picture are read.
    if (!stepUntil([profile] { return fb_log_status && !profile->getChildByTag(ProfileScene::kSpinnerTag); }, 30,
                   "the social login did not end"))
        return false;
    if (facebookId == guest) return fail("the account stayed the guest's");
    const std::string picture = currentPlayerPhoto();
    // Only the file name of the picture is shown: "a/b/me.png" gives "me.png". Without a slash,
    // npos + 1 wraps to 0 and the whole string is kept.
    _report("signed in as \"" + facebookName + "\": player " + guest + " -> " + facebookId + ", connect bonus +" +
            numberWithCommas(_session.record().credits - before) + ", picture " +
            (picture.empty() ? std::string("none") : picture.substr(picture.find_last_of('/') + 1)));

    if (!tap(profile->backItem, "the profile screen's back button")) return false;
    if (!stepUntil([] { return LobbyPlay::lobbyShown() && !ProfileScene::getInstance(); }, 5, "the lobby did not come back"))
        return false;
    _report("back in the lobby");
    return readyLobby() != nullptr;
}

bool SocialPlay::playGifts() {
    // The invite dialog of the app's Java side: it answers with two friends.
    bridge::JavaBridge::getInstance().registerStaticMethod(
        FacebookInterface::kSendRequestsClass, "sendRequests", "(I)V", [](const bridge::JavaCall&) {
            // The answer is given inside the call, before sendRequests returns to the game.
            JNIEnv* env = bridge::JavaBridge::getEnv();
            Java_com_vexo_facebook_FacebookSendRequestsPlugin_nativeInviteCallback(
                env, nullptr, env->newStringArray(invitedFriends()), static_cast<jint>(invitedFriends().size()));
            return bridge::JavaValue();
        });
    WorldLayer* lobby = readyLobby();
    if (!lobby) return false;
    if (!tap(lobby->giftButton, "the gift button")) return false;
    if (!stepUntil([lobby] { return popupName(lobby) == WorldLayer::kGiftPopupName; }, 5, "the gift popup did not open"))
        return false;
    _report("the gift popup");
    // Once it has grown to its size.
    for (int i = 0; i < 45; ++i) _session.stepFrame();
    // Looked up afresh under the tag for each tap, because the no-friends popup takes the gift
    // popup's place there.
    if (!tap(itemNamed(lobby->getChildByTag(101), "receive"), "the gift popup's receive button")) return false;
    if (!stepUntil([lobby] { return popupName(lobby) == WorldLayer::kNoFriendsPopupName; }, 5,
                   "the no-friends popup did not open"))
        return false;
    _report("receive: " + std::to_string(_session.record().friendCount) + " friends play: the no-friends popup");
    // The bridge's calls add up over the session, so the count is compared: with 2 before, the tap
    // must make it 3.
    const size_t invitesBefore = bridge::JavaBridge::getInstance().callsTo("sendRequests").size();
    if (!tap(itemNamed(lobby->getChildByTag(101), "invite"), "the invite button")) return false;
    if (bridge::JavaBridge::getInstance().callsTo("sendRequests").size() == invitesBefore)
        return fail("the invite dialog was not opened");
    for (int i = 0; i < 3; ++i) _session.stepFrame();
    std::string ids;
    for (const std::string& id : invitedFriends()) ids += (ids.empty() ? "" : " and ") + id;
    _report("invited " + ids);
    if (!tap(itemNamed(lobby->getChildByTag(101), "close"), "the no-friends popup's close button")) return false;
    if (!stepUntil([lobby] { return !lobbyPopupThere(lobby); }, 5, "the no-friends popup did not close")) return false;
    _report("the no-friends popup closed");
    return true;
}

// True also when the purchase fails or is cancelled and the bank is closed by hand; false means a
// tap, a wait or the final upload failed.
bool SocialPlay::playLizardBank() {
    WorldLayer* lobby = readyLobby();
    if (!lobby) return false;
    if (!tap(lobby->lizardButton, "the lizard bank's button")) return false;
    if (!stepUntil([lobby] { return popupName(lobby) == WorldLayer::kBankPopupName; }, 5, "the lizard bank did not open"))
        return false;
    const double bank = _session.record().lizardBank;
    const double before = _session.record().credits;
    _report("the lizard bank: " + numberWithCommas(bank) + " saved");
    for (int i = 0; i < 45; ++i) _session.stepFrame();
    if (!tap(lobby->lizardBuyItem, "the lizard bank's buy button")) return false;
    LStoreManager* manager = LStoreManager::sharedInstance();
    // The purchase must be settled and its reports delivered too, so the credits read below
    // include the sale.
    if (!stepUntil([manager] { return !manager->purchaseWaiting() && manager->reportsWaiting() == 0; }, 30,
                   "the store did not answer"))
        return false;
    // A failed or cancelled purchase leaves the bank open: the player closes it.
    for (int i = 0; i < 120 && popupName(lobby) == WorldLayer::kBankPopupName; ++i)
        if (!_session.stepFrame()) return fail("the session stopped");
    // The bank still open after up to 120 frames is what tells that nothing was bought.
    if (popupName(lobby) == WorldLayer::kBankPopupName) {
        if (!tap(itemNamed(lobby->getChildByTag(101), "close"), "the lizard bank's close button")) return false;
        if (!stepUntil([lobby] { return !lobbyPopupThere(lobby); }, 5, "the lizard bank did not close")) return false;
        _report("the lizard bank closed, nothing bought");
        return true;
    }
    // The bank has left the tag, but its node may still be closing.
    if (!stepUntil([lobby] { return !lobbyPopupThere(lobby); }, 5, "the lizard bank did not close")) return false;
    _report("the lizard bank bought: credits +" + numberWithCommas(_session.record().credits - before) +
            ", the popup closed");
    // The sale changed the record, so this road alone ends with the profile uploads.
    return _session.player().finishProfileUploads();
}
