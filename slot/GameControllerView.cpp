#include "slot/GameControllerView.h"

void GameControllerView::onEnterTransitionDidFinish() {}
void GameControllerView::onExit() {}
void GameControllerView::exitGame(bool toMachine) { instance = nullptr; }
void GameControllerView::reserveExit(bool toMachine) {}
void GameControllerView::gotoLobby(engine::Ref* sender) {}
void GameControllerView::onAction(engine::Ref* sender, int code, void* data) {}
void GameControllerView::menuAction(engine::Ref* sender) {}
bool GameControllerView::checkPromoCount() { return false; }
bool GameControllerView::checkNewHabar() { return false; }
void GameControllerView::newBBB() {}
void GameControllerView::updateScreenFromState() {}
void GameControllerView::updateTournament() {}
void GameControllerView::checkJackpotWin() {}
void GameControllerView::checkWinnerResponse(engine::HttpClient* client, engine::HttpResponse* response) {}
void GameControllerView::updateWithFacebook(const std::string& userId, const std::string& newId, const std::string& userName) {}
void GameControllerView::updateFacebookResponse(engine::HttpClient* client, engine::HttpResponse* response) {}
void GameControllerView::getFacebookUserID(const std::string& url) {}
void GameControllerView::getFB_photo(const std::string& url) {}
void GameControllerView::getGiftCount() {}
void GameControllerView::on_fb_id_response(engine::HttpClient* client, engine::HttpResponse* response) {}
void GameControllerView::save_photo(engine::HttpClient* client, engine::HttpResponse* response) {}
void GameControllerView::getGiftCountResponse(engine::HttpClient* client, engine::HttpResponse* response) {}
void GameControllerView::getUserInfo(engine::HttpClient* client, engine::HttpResponse* response) {}
void GameControllerView::on_downloadWorldCharacter_response(engine::HttpClient* client, engine::HttpResponse* response) {}

// ---- temporary bodies while the screen is being written ----
#include "slot/GameControllerViewBridge.h"
#include "slot/math/SlotMath.h"
#include "state/GameData.h"

GameControllerView* GameControllerView::instance = nullptr;
bool GameControllerView::slotScreenActive = false;
double GameControllerView::totalLabelValue = 0;
double gameStart = 0;

GameControllerView::GameControllerView() = default;
GameControllerView* GameControllerView::create() { return engine::createObject<GameControllerView>(); }
engine::Scene* GameControllerView::scene() { return nullptr; }
bool GameControllerView::init() {
    if (!engine::Layer::init()) return false;
    instance = this;
    return true;
}
GameControllerView::~GameControllerView() {
    if (instance == this) instance = nullptr;
}
GameControllerView* GameControllerView::getInstance() { return instance; }
GameData& GameControllerView::data() const { return *_cData; }
engine::Node* GameControllerView::orbTargetPanel() const { return nullptr; }
void GameControllerView::settleTriggeringLineWin() {}
bool GameControllerView::lastEvaluationHadWild() const { return false; }
void addGameTime() {}
engine::Node* createCornersNode() { return nullptr; }
