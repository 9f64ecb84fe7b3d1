/*
 * Builds widgets for the slot screen's panels and popups, and takes the last winner from server
 * request to picture. An answer to sendWinnerRequest goes through applyWinnerArea, which stores
 * the winner's id and may ask for a photo; saveWinnerPhoto turns the photo's answer into a file
 * whose path showPhoto can display. The id links the two answers, so the caller has to keep it
 * between them.
 */
#include "slot/panels/PanelWidgets.h"

#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "catalogue/ServerConfig.h"
#include "engine/Actions.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "slot/features/CoinRain.h"

using namespace engine;

namespace panels {

Label* addPanelLabel(Node* parent, const std::string& text, float size, const Vec2& at, const Color3B& colour) {
    Label* label = Label::createWithTTF(text, "fonts/ebrimabd.ttf", size);
    label->setPosition(at);
    label->setColor(colour);
    parent->addChild(label);
    return label;
}

// ---- the last winner ----------------------------------------------------------------------------------

void sendWinnerRequest(NetworkLayer& panel, int row, NetworkLayer::Callback answer) {
    auto* request = new HttpRequest();
    request->setRequestType(HttpRequest::Type::GET);
    // Rows count from 0 and the server's locations from 1, so row 0 asks for location=1.
    request->setUrl(ServerConfig::apiUrl("getWinner?location=" + std::to_string(row + 1)));
    request->setResponseCallback(std::move(answer));
    panel.sendNetworkRequest(request);
    // Gives up the reference that new created; the request must not be used here after this.
    request->release();
}

void sendPhotoRequest(NetworkLayer& panel, const std::string& url) {
    auto* request = new HttpRequest();
    request->setRequestType(HttpRequest::Type::GET);
    request->setUrl(url);
    request->setResponseCallback(panel.networkCallback(&NetworkLayer::save_photo));
    panel.sendNetworkRequest(request);
    request->release();
}

WinnerAnswer applyWinnerArea(const std::string& body, std::string& winnerId, Label* nameLabel, Label* amountLabel,
                             const std::function<void(const std::string&)>& fetchPhoto,
                             const std::function<void()>& showPlaceholder) {
    WinnerAnswer answer = parseWinnerAnswer(body);
    if (!answer.accepted) return answer;
    // Stored before fetchPhoto runs, because the id names the file that the photo is saved in.
    winnerId = answer.winnerId;
    if (answer.hasName && nameLabel) nameLabel->setString(answer.name);
    if (answer.hasAmount && amountLabel) amountLabel->setString(numberWithCommas(answer.amount));
    if (answer.photo == PhotoField::Url) {
        if (isSafePhotoName(winnerId)) {
            if (fetchPhoto) fetchPhoto(answer.photoUrl);
        } else {
            log("winner panel: the winner's id cannot name a photo file; no photo fetched");
        }
    } else if (answer.photo == PhotoField::Null && showPlaceholder) {
        // Only an explicit null brings the placeholder back; an answer without a photo field
        // leaves the present picture alone.
        showPlaceholder();
    }
    return answer;
}

std::string saveWinnerPhoto(NetworkLayer& panel, HttpResponse* response, const std::string& winnerId) {
    if (!response) return std::string();
    // Done before the success check, so that a failed request leaves the panel's list too.
    panel.removeNetworkRequest(response->getHttpRequest());
    if (!response->isSucceed()) return std::string();
    const std::vector<char>& body = response->responseData();
    if (!isPictureBody(body) || !savePhoto(body, winnerId)) return std::string();
    const std::string path = photoPathFor(winnerId);
    // The path depends on the id alone, so a new photo of the same winner overwrites the file
    // under the same key. Without this the cache would go on handing out the old picture.
    TextureCache::getInstance()->removeTextureForKey(path);
    return path;
}

void showPhoto(Sprite* photo, const std::string& file, float width) {
    if (!photo) return;
    photo->setTexture(file);
    const float w = photo->getContentSize().width;
    // One factor for both axes keeps the proportions: a picture 200 wide shown at width 50 gets
    // scale 0.25. A width of 0 would divide by zero, so the scale then stays as it was.
    if (w > 0) photo->setScale(width / w);
}

// ---- the congratulation backdrop --------------------------------------------------------------------

Node* addCongratulationBackdrop(Node* layer, float lightScaleX, Sprite** light, const char* titlePicture) {
    const Size w = winSize;
    const Vec2 centre(w.width / 2, w.height / 2);
    auto* backdrop = MenuItemSprite::create(Sprite::create("temno.png", Rect(0, 0, w.width, w.height)),
                                            Sprite::create("temno.png", Rect(0, 0, w.width, w.height)));
    // The item is as large as the window and centred in it, so positions of its children equal
    // window points.
    backdrop->setPosition(centre);
    Menu* menu = Menu::create(backdrop, nullptr);
    menu->setPosition(Vec2::ZERO);
    layer->addChild(menu);

    Sprite* glow = Sprite::create("bonus_common/congrats_light.png");
    glow->setPosition(centre);
    glow->setScale(fScaleN);
    glow->runAction(RepeatForever::create(Sequence::create(FadeIn::create(2.0f), FadeOut::create(2.0f), nullptr)));
    backdrop->addChild(glow);

    Sprite* title = Sprite::create(titlePicture);
    title->setPosition(0.5f * w.width, 0.8f * w.height);
    title->setScale(fScaleN);
    backdrop->addChild(title);

    Sprite* turning = Sprite::create("bonus_common/light.png");
    turning->setPosition(centre);
    turning->setScale(lightScaleX, 1.8f * fScaleN);
    turning->runAction(RepeatForever::create(RotateBy::create(5.0f, 360.0f)));
    backdrop->addChild(turning);
    if (light) *light = turning;

    if (CoinRain* rain = CoinRain::initWithRatio(1000)) {
        backdrop->addChild(rain);
        rain->setRunning(true);
    }
    return backdrop;
}

}  // namespace panels
