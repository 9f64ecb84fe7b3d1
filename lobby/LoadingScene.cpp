// The loading scene's creation: everything of the start-up that needs no server.
#include "lobby/LoadingScene.h"

#include <cstdio>
#include <memory>
#include <random>

#include "catalogue/CommonUtiles.h"
#include "catalogue/Globals.h"
#include "catalogue/ServerConfig.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/AnimationCache.h"
#include "engine/Clock.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/UserDefault.h"
#include "lobby/FacebookInterface.h"
#include "lobby/StartUpRules.h"
#include "slot/SlotScreenGlobals.h"
#include "slot/reels/ReelGlobals.h"
#include "state/GameConfig.h"
#include "state/GameData.h"
#include "state/ProfileSync.h"
#include "state/QDUserDefaults.h"
#include "store/AdsManager.h"
#include "store/MixPanel.h"

using namespace engine;

double saleStarted = 0;
double kSaleDuration = kSaleSeconds;
int currentSale = 0;
const char* const kCurrentSalesStarted = "saleStarted";
bool isShared = false;

namespace {

std::unique_ptr<GameData>& gameRecord() {
    static std::unique_ptr<GameData> record;
    return record;
}

std::function<uint32_t()>& guestIdDraw() {
    static std::function<uint32_t()> draw;
    return draw;
}

// The guest ids' own generator: seeded once from the system's entropy, so that two installs
// started in the same second get different ids.
uint32_t entropyDraw() {
    static std::mt19937 generator = [] {
        std::random_device device;
        std::seed_seq seeds{device(), device(), device(), device(), device(), device(), device(), device()};
        return std::mt19937(seeds);
    }();
    return generator();
}

// An animation of the named frames played once over the total time.
void cacheAnimation(const std::string& name, const std::vector<std::string>& frameNames, float totalSeconds) {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    std::vector<SpriteFrame*> list;
    list.reserve(frameNames.size());
    for (const std::string& frame : frameNames) list.push_back(frames->getSpriteFrameByName(frame));
    Animation* animation =
        Animation::createWithSpriteFrames(list, totalSeconds / static_cast<float>(frameNames.size()));
    AnimationCache::getInstance()->addAnimation(animation, name);
}

// Frame names "<pattern>" with 1..count, from the first up.
std::vector<std::string> numberedFrames(const char* pattern, int count) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) {
        char name[96];
        std::snprintf(name, sizeof name, pattern, i);
        names.emplace_back(name);
    }
    return names;
}

}  // namespace

Scene* LoadingScene::scene() {
    Scene* s = Scene::create();
    if (LoadingScene* layer = create()) s->addChild(layer);
    return s;
}

LoadingScene* LoadingScene::create() { return createObject<LoadingScene>(); }

void LoadingScene::setGuestIdDraw(std::function<uint32_t()> draw) { guestIdDraw() = std::move(draw); }

void LoadingScene::destroyGameRecord() {
    if (_cData == gameRecord().get()) _cData = nullptr;
    gameRecord().reset();
}

void LoadingScene::createGameRecord() {
    auto fresh = std::make_unique<GameData>();
    _cData = fresh.get();
    gameRecord() = std::move(fresh);
}

bool LoadingScene::init() {
    // 1.
    if (!Layer::init()) return false;
    UserDefault* prefs = UserDefault::getInstance();
    QDUserDefaults* defaults = QDUserDefaults::standardUserDefaults();
    const double now = static_cast<double>(Clock::time());

    // 2. The player, as far as this install knows.
    facebookId = prefs->getStringForKey("facebookId");
    facebookName = prefs->getStringForKey("facebookName");
    if (!facebookId.empty()) MixPanel::logLoginEvent(facebookId, facebookName);
    lastRateCount = defaults->integerForKey("askReviewSpin");

    // 3, 4. Background and spinner.
    const Vec2 centre(winSize.width / 2, winSize.height / 2);
    if (Sprite* background = Sprite::create(loadingBackgroundFor(winSize))) {
        background->setPosition(centre);
        background->setScale(fScaleX, fScaleY);
        addChild(background);
    }
    if (Sprite* spinner = Sprite::create("loading.png")) {
        spinner->setPosition(centre);
        spinner->setScale(fScaleN);
        addChild(spinner, 1);
        spinner->runAction(RepeatForever::create(RotateBy::create(0.1f, 30.0f)));
    }

    // 5. Promotion windows on locked machines.
    kSaleDuration = kSaleSeconds;
    volcanoPromo = promoFromPreference(defaults->dictionaryForKey(kVolcano), now, true);
    underwaterPromo = promoFromPreference(defaults->dictionaryForKey(kUnderWater), now, false);

    // 6. The random generators were seeded once at launch; they are not seeded again here.

    // 7. Visits.
    defaults->setInteger(defaults->integerForKey("TotalVisits") + 1, "TotalVisits");
    defaults->setDouble(now, "LastVisit");

    // 8. The game record, value-initialised.
    createGameRecord();
    GameData& d = *_cData;
    d.bonusSpinResult = defaults->doubleForKey("bscr");
    d.killStreakResult = prefs->getDoubleForKey("ksr");
    d.jackpotSpinResult = defaults->doubleForKey("jpcr");

    // 9. The timed sale.
    const SaleSchedule sale = scheduleSale(defaults->doubleForKey(kCurrentSalesStarted), now, [] { return Random::uniform(); });
    saleStarted = sale.started;
    kSaleDuration = sale.duration;
    if (sale.rescheduled) {
        currentSale = sale.current;
        defaults->setDouble(saleStarted, kCurrentSalesStarted);
    }

    // 10. Switches.
    musicOff = defaults->boolForKey("MusicOff");
    sfxOff = defaults->boolForKey("SfxOff");
    isRich = defaults->boolForKey("Raviviv");
    isShared = false;
    locationIndex = 0;
    _newHabar = NewHabarRecord{};

    // 11. The first run of an install starts sale 0 at once, for 20 minutes.
    if (!defaults->boolForKey("FL")) {
        defaults->setBool(true, "FL");
        saleStarted = now;
        defaults->setDouble(saleStarted, kCurrentSalesStarted);
        kSaleDuration = kFirstSaleSeconds;
        currentSale = 0;
    }

    // 12 to 14. Shared art and the country code.
    preloadSharedArt();

    // 15. Reel-window geometry.
    loadReelGeometry("positions.plist");

    // 16. First-run defaults and the math configuration. Nothing of this run may be uploaded
    // before the server's profile is in the record.
    configLoaded = false;
    d.initialized = false;
    needLoad = true;
    profileRestored = false;
    resetProfileUploads();
    loadGameConfig();

    // 17. Start values over the defaults. The record was cleared by the first-run reset, so the
    // fields the start list zeroes are zero already, but for the credits that the configuration
    // may set.
    d.anifarmingCount = 500;
    d.stageNextCount = 8;
    d.whTier = 1;
    d.reelRuleId = -1;
    d.levelStartTime = now;
    d.noLossToSwitchCurrent = static_cast<int32_t>(d.noLossToSwitch + d.numNoLosses2SwitchEndMin +
                                                   Random::uniform() * d.numNoLosses2SwitchEndRange);
    for (auto& machine : d.gameField)
        for (auto& row : machine)
            for (int32_t& cell : row) cell = static_cast<int32_t>(Random::uniform() * 13 + 0.5);
    d.credits = 0;

    // 18. Install and session times.
    if (prefs->getDoubleForKey("game_first_start_time") == 0) prefs->setDoubleForKey("game_first_start_time", now);
    prefs->setIntegerForKey("total_time", static_cast<int>(now));
    prefs->setDoubleForKey("sessionTime", now);

    // 19. Session counters (zero with the record) start from the credits.
    d.sessionStartCredits = static_cast<int32_t>(d.credits);
    for (std::string& name : d.jackpotWinnerNames) name.clear();

    // 20.
    getJackpotWinnerList();

    // 21.
    prefs->setIntegerForKey("session_AFR", 0);
    if (!prefs->getBoolForKey("first_play")) prefs->setBoolForKey("first_play", true);
    fb_log_status = prefs->getBoolForKey("facebook_login");

    // 22. The known player, or a new guest.
    _stage = Stage::WaitingForUser;
    if (!facebookId.empty()) {
        getUserInfoRequest();
    } else {
        registerGuest();
    }
    return true;
}

void LoadingScene::preloadSharedArt() {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("coin_rain.plist", "coin_rain.png");
    for (int i = 1; i <= kCoinAnimationCount; ++i)
        cacheAnimation("CoinAnim" + std::to_string(i), coinAnimationFrames(i), 1.5f);

    UserDefault* prefs = UserDefault::getInstance();
    if (prefs->getStringForKey("country_code").empty())
        prefs->setStringForKey("country_code", AdsManager::getCountrycode());

    const struct {
        const char* sheet;
        const char* texture;
        const char* animation;
        const char* frames;
        int count;
        float seconds;
    } animations[] = {
        {"orb_lizard_effect.plist", "orb_lizard_effect.png", "OrbAnim", "orb_effect_%d.png", 23, 2.0f},
        {"orb_lizard_effect.plist", "orb_lizard_effect.png", "LizardAnim", "lizard_effect_%d.png", 21, 2.0f},
        {"casual_effect.plist", "casual_effect.png", "CasualAnim", "casual_%d.png", 40, 2.0f},
        {"rays_IAPs.plist", "rays_IAPs.png", "LizardCoinAnim", "raysIAP2_%d.png", 19, 1.0f},
        {"rays_IAPs.plist", "rays_IAPs.png", "LizardBodyAnim", "raysIAP_%d.png", 20, 1.0f},
        {"fire.plist", "fire.png", "FireAnim", "fire_%d.png", 24, 1.0f},
        {"levelup_collect_check_button_effect.plist", "levelup_collect_check_button_effect.png",
         "LevelupCollectAnim", "levelup_button_glow%d.png", 20, 1.0f},
        {"levelup_collect_check_button_effect.plist", "levelup_collect_check_button_effect.png",
         "LevelupCheckAnim", "levelup_check_glow%d.png", 17, 1.5f},
    };
    for (const auto& a : animations) {
        frames->addSpriteFramesWithFile(a.sheet, a.texture);
        cacheAnimation(a.animation, numberedFrames(a.frames, a.count), a.seconds);
    }
    for (const char* sheet : {"menu", "special_iap0", "special_iap1", "bet", "game_panel"})
        frames->addSpriteFramesWithFile(std::string(sheet) + ".plist", std::string(sheet) + ".png");
}

std::string LoadingScene::newGuestId() {
    const std::function<uint32_t()>& injected = guestIdDraw();
    return makeGuestId(injected ? injected : std::function<uint32_t()>(entropyDraw));
}

void LoadingScene::registerGuest() {
    const std::string id = newGuestId();
    CommonUtiles::registerUser(id, "guest" + id);
    createUserRequest();
}

void LoadingScene::onExit() {
    Layer::onExit();
    cleanNetworkRequests();
}
