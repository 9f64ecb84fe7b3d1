// The lobby's daily-bonus answer.
#include <rapidjson/document.h>

#include <string>

#include "engine/HttpClient.h"
#include "engine/MenuItem.h"
#include "engine/UserDefault.h"
#include "lobby/Character.h"
#include "lobby/LobbyRules.h"
#include "lobby/WorldLayer.h"
#include "catalogue/Globals.h"
#include "catalogue/Tables.h"
#include "state/GameData.h"
#include "state/JsonText.h"

using namespace engine;

namespace {

constexpr int kDailyPopupTag = 301;

}  // namespace

void WorldLayer::getDailyBonusResponse(HttpClient*, HttpResponse* response) {
    removeNetworkRequest(response->getHttpRequest());
    enableButtons();

    // An answer is used only when it says it succeeded; each member only when it is present and
    // of its kind.
    GameData& d = data();
    rapidjson::Document doc;
    if (response->isSucceed() && parseJsonObject(response->getResponseDataString(), doc) && doc.HasMember("flag") &&
        doc["flag"].IsInt64() && doc["flag"].GetInt64() != 0) {
        if (doc.HasMember("dailyStatus") && doc["dailyStatus"].IsString())
            applyDailyStatusText(std::string_view(doc["dailyStatus"].GetString(), doc["dailyStatus"].GetStringLength()),
                                 d.dailyStatus, GameData::kDailyDays);
        if (doc.HasMember("dailyIndex") && doc["dailyIndex"].IsInt()) d.dailyIndex = doc["dailyIndex"].GetInt();
        if (doc.HasMember("dailyTime") && doc["dailyTime"].IsInt()) d.dailyTime = doc["dailyTime"].GetInt();
    }

    refreshPlayerPhoto();
    updateAllLabels();

    if (UserDefault::getInstance()->getIntegerForKey("Tutor", 0) > 3) refreshIconStates();

    scheduleUpdate();

    if (!getChildByTag(kDailyPopupTag)) {
        showWorld();
        getGiftCount(1);
        if (idolItem) idolItem->setEnabled(true);
    }
}

void WorldLayer::refreshIconStates() {
    const GameData& d = data();
    const int first = world() * kSlotsPerWorld;
    for (size_t i = 0; i < characters.size(); ++i) {
        const int row = first + static_cast<int>(i);
        if (row < 0 || row >= GameData::kLocationRows || !d.locationUnlocked[row]) continue;
        if (row == locationIndex) {
            characters[i]->setActive();
        } else {
            characters[i]->setStatus(kCharacterUnlocked);
            characters[i]->setInActive();
        }
    }
}
