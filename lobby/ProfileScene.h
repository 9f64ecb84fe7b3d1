#pragma once
// The player's profile screen, opened from the lobby's photo button: the player's picture, the
// nickname (typed on the device keyboard and sent to the game server) and the button that connects
// the account to the social network.
//
// Connecting: the sign-in button logs in through FacebookInterface (origin 1); the login bridge
// hands the social network's user query back (getFacebookUserID) while no lobby exists. The screen
// then reads the user, asks the game server to move the account from the guest id to the social id
// and, once the server has accepted, takes the social id, pays the connect bonus (once per player)
// and fetches the picture the answer names. While this runs a spinner turns and the buttons are
// off; every outcome, a broken or refused answer too, switches them back on.
//
// The nickname: at most kNicknameTypedLimit characters typed one at a time (a paste into a shorter
// name is appended whole, cut to kNicknamePasteBytes bytes); the return key sends it. A rename the
// server refuses ("flag" 0) gives the player the old name back.
#include <string>

#include "engine/Layer.h"
#include "engine/TextFieldTTF.h"
#include "state/NetworkLayer.h"

namespace engine {
class Label;
class MenuItemSprite;
class Scene;
class Sprite;
}  // namespace engine

class ProfileScene : public engine::Layer, private NetworkLayer, public engine::TextFieldDelegate {
public:
    static engine::Scene* scene();
    static ProfileScene* create();
    // The live screen, or null (from when it is built until it leaves the stage).
    static ProfileScene* getInstance();
    bool init() override;
    ~ProfileScene() override;
    void onExit() override;

    // ---- connecting ----
    // The user query of a login routed here; nothing when the player is logged in already.
    void getFacebookUserID(const std::string& url);
    void updatePlayerWithFacebook(const std::string& userId, const std::string& newId, const std::string& userName);
    void getPhoto(const std::string& url);
    void on_fb_id_response(engine::HttpClient* client, engine::HttpResponse* response) override;
    void updatePlayerWithFacebookResponse(engine::HttpClient* client, engine::HttpResponse* response);
    void save_photo(engine::HttpClient* client, engine::HttpResponse* response) override;

    // ---- the nickname ----
    // Stores and sends a name that is not empty (" " sent as "_").
    void updateNickName(const std::string& name);
    bool onTextFieldInsertText(engine::TextFieldTTF* sender, const char* text, size_t length) override;
    bool onTextFieldDeleteBackward(engine::TextFieldTTF* sender, const char* deletedText, size_t length) override;

    // ---- buttons ----
    void onClickBack(engine::Ref* sender);
    void onClickPhoto(engine::Ref* sender);
    void onClickNickname(engine::Ref* sender);
    void onClickFB(engine::Ref* sender);

    // The screen's requests in flight.
    size_t pendingRequests() const { return getNetworkRequests().size(); }
    // The spinner's tag while the connect sequence runs.
    static constexpr int kSpinnerTag = 100;

    float widthRatio = 1;
    float heightRatio = 1;
    engine::MenuItemSprite* backItem = nullptr;
    engine::MenuItemSprite* uploadItem = nullptr;
    engine::MenuItemSprite* nicknameItem = nullptr;
    engine::MenuItemSprite* signInItem = nullptr;
    engine::Sprite* photo = nullptr;
    engine::TextFieldTTF* textField = nullptr;
    engine::Label* nameLabel = nullptr;
    engine::Sprite* panel = nullptr;

private:
    // The name label shows the text, scaled to fit.
    void showName(const std::string& name);
    void setItemsEnabled(bool enabled);
    // The end of the connect sequence: the buttons on, the spinner gone.
    void endConnect();
    // The photo takes the picture file, drawn at 474 x 474.
    void showPhotoFile(const std::string& path);

    // The social id sent with updatePlayerWithFacebook; the player takes it when the server accepts.
    std::string pendingSocialId;
    // The panel is raised over the keyboard.
    bool editing = false;

    static ProfileScene* instance;
};
