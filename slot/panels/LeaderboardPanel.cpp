/*
 * Turns a tournament answer from the game server into the three rows, labels and countdown of a
 * sliding board. The answer travels from getTournamentInfo through the response callback to
 * resetLeaderboardPanel, which parses it, stores the pool and the player's place in the shared
 * GameData, keeps the users and has the rows rebuilt. Both list buttons change listMode and
 * rebuild from the users already held, without a new request. The countdown runs separately:
 * update lowers GameData's tournamentTime each frame and setRemainTime shows it. The functions in
 * panels touch no nodes, so parsing and row choice stay apart from drawing.
 */
#include "slot/panels/LeaderboardPanel.h"

#include <algorithm>
#include <cstdio>

#include "catalogue/Helpers.h"
#include "catalogue/ServerConfig.h"
#include "engine/Actions.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Numbers.h"
#include "lobby/UrlSprite.h"
#include "slot/GameControllerView.h"
#include "slot/panels/JsonFields.h"
#include "slot/panels/PanelRules.h"
#include "state/GameData.h"

using namespace engine;

// ---- rules ------------------------------------------------------------------------------------------

namespace panels {

// The result stays unaccepted, with its defaults, unless the body is a JSON object whose flag is
// set. Bucket id and payout carry their own "has" marks, so the caller can tell an absent value
// from a zero.
TournamentAnswer parseTournamentAnswer(std::string_view body, const std::string& playerId) {
    TournamentAnswer a;
    rapidjson::Document doc;
    if (!json::parseObject(body, doc) || !json::flagSet(doc)) return a;
    a.accepted = true;
    a.hasBucketId = json::readInt(doc, "bucketId", a.bucketId);
    a.hasPayout = json::readNumber(doc, "tournamentPayout", a.payout);
    // Places are numbered from 1 in the field names. One without a readable userId is skipped and
    // the loop goes on, so a user's index in the list can differ from rank - 1: with places 1 and
    // 3 present, users[1] has rank 3.
    for (int i = 1; i <= 15; ++i) {
        const std::string n = std::to_string(i);
        tournamentUser user;
        if (!json::readString(doc, ("userId_" + n).c_str(), user.userId)) continue;
        // The comparison comes after the skip, so myOrder always names a place that is also in
        // users.
        if (user.userId == playerId) a.myOrder = i;
        if (!json::readNumber(doc, ("bet_" + n).c_str(), user.bet)) user.bet = 0;
        // The text "null" stands for a missing photo as well, so later code meets one marker for
        // both cases.
        if (!json::readString(doc, ("photo_" + n).c_str(), user.photoUrl)) user.photoUrl = "null";
        user.rank = i;
        a.users.push_back(std::move(user));
    }
    return a;
}

// Mode 2 ignores users and works from the payout alone, mode 1 goes by position in the list, and
// the remaining case goes by rank around myOrder.
std::vector<tournamentUser> leaderboardRows(const std::vector<tournamentUser>& users, int myOrder, int listMode,
                                            double payout) {
    std::vector<tournamentUser> rows;
    if (listMode == 2) {
        // A payout of 1000 gives prizes of about 700, 200 and 100. The shares are floats widened
        // to double, so the products can be off by a tiny fraction.
        static const float shares[3] = {0.7f, 0.2f, 0.1f};
        for (int i = 0; i < 3; ++i) {
            tournamentUser prize;
            prize.rank = i + 1;
            prize.bet = payout * static_cast<double>(shares[i]);
            rows.push_back(prize);
        }
        return rows;
    }
    if (listMode == 1) {
        for (size_t i = 0; i < users.size() && i < 3; ++i) rows.push_back(users[i]);
        return rows;
    }
    // The places myOrder - 2 .. myOrder, as far as the answer listed them. The rows are taken by
    // their place, not by their position in the list, so that a place missing from the answer
    // cannot shift another player's row into the player's own.
    const int first = myOrder - 2 < 1 ? 1 : myOrder - 2;
    // With myOrder 5, first is 3 and places 3, 4 and 5 are taken. With myOrder 1 there is one row
    // at most, and with myOrder 0 none, since no rank lies between 1 and 0.
    for (const tournamentUser& user : users)
        if (user.rank >= first && user.rank <= myOrder && rows.size() < 3) rows.push_back(user);
    return rows;
}

std::string remainTimeText(double seconds) {
    // The time is brought into int range before the divisions, and a negative one becomes 0. For
    // 3725 the parts are 3725 / 3600 = 1, 125 / 60 = 2 and 3725 % 60 = 5, giving "01:02:05". Hours
    // are not wrapped at 24.
    const int whole = std::max(0, engine::clampToInt32(seconds));
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", whole / 3600, whole % 3600 / 60, whole % 60);
    return text;
}

}  // namespace panels

namespace {

constexpr const char* kFont = "fonts/ebrimabd.ttf";
constexpr const char* kCellFont = "fonts/arial-black.ttf";
const Color3B kBrown(55, 10, 0);

// The label becomes a child of parent, and the returned pointer is meant for later text changes;
// it must not be used once the parent has dropped the label.
Label* addLabel(Node* parent, const std::string& text, const char* font, float size, const Vec2& at,
                const Color3B& colour = Color3B::WHITE) {
    Label* label = Label::createWithTTF(text, font, size);
    label->setPosition(at);
    label->setColor(colour);
    parent->addChild(label);
    return label;
}

}  // namespace

// ---- a row --------------------------------------------------------------------------------------------

LeaderboardCell* LeaderboardCell::createCell(tournamentUser user, int mode) {
    return createObject<LeaderboardCell>(mode, std::move(user));
}

LeaderboardCell::~LeaderboardCell() = default;

// The picture has to be chosen before initWithFile, as it depends on the mode and the user. Modes
// 0 and 1 then share one layout with a photo, while mode 2 shows just the place and the prize,
// centred.
bool LeaderboardCell::init(int m, tournamentUser u) {
    mode = m;
    user = std::move(u);
    char name[64];
    if (mode == 0) {
        // The player's own row is recognised by its user id, not by its position among the rows.
        padImage = user.userId == facebookId ? "leaderboard/leaderboard_pad_me.png" : "leaderboard/leaderboard_pad_other.png";
    } else {
        // In mode 1 the rank picks the numbered pad; mode 2 uses pad 1 for each prize.
        std::snprintf(name, sizeof name, "leaderboard/leaderboard_pad%d.png", mode == 1 ? user.rank : 1);
        padImage = name;
    }
    // A missing picture gives the engine's placeholder; only a sprite that cannot be made fails.
    if (!initWithFile(padImage)) return false;

    const std::string score = numberWithCommas(user.bet);
    if (mode == 0 || mode == 1) {
        auto right = [this](const std::string& text, float size, float y) {
            Label* label = Label::createWithTTF(text, kCellFont, size, Size::ZERO, TextHAlignment::RIGHT);
            // With the anchor at the right edge, x = 210 is where the text ends, so texts of
            // different lengths, and a score scaled down below, stay flush right.
            label->setAnchorPoint(Vec2(1.0f, 0.5f));
            label->setPosition(210, y);
            label->setColor(Color3B::BLACK);
            addChild(label);
            return label;
        };
        right("NO.", 15, 110);
        std::snprintf(name, sizeof name, "%d", user.rank);
        right(name, 30, 80);
        right("SCORE", 15, 50);
        scoreLabel = right(score, 30, 20);
        // Scores of up to 11 characters, commas included, keep full size. "10,000,000,000" has 14
        // and is scaled by 11 / 14, about 0.79.
        scoreLabel->setScale(panels::fitScale(score, 11));
        Sprite* face = Sprite::create("leaderboard/leaderboard_face.png");
        face->setPosition(44, 80);
        addChild(face);
        // The photo is a child of the face picture, so its position is given in the face's own
        // coordinates. A row whose photo cannot be created is still shown, with the plain face.
        photo = UrlSprite::create(user.userId, user.photoUrl, Size(69, 69));
        if (photo) {
            photo->setPosition(face->getContentSize().width / 2, face->getContentSize().height / 2);
            face->addChild(photo);
        }
    } else {
        const float x = getContentSize().width / 2;
        std::snprintf(name, sizeof name, "NO. %d", user.rank);
        addLabel(this, name, kCellFont, 30, Vec2(x, 80), Color3B::BLACK);
        scoreLabel = addLabel(this, score, kCellFont, 30, Vec2(x, 20), Color3B::BLACK);
        scoreLabel->setScale(panels::fitScale(score, 11));
    }
    return true;
}

// ---- the board ----------------------------------------------------------------------------------------

LeaderboardPanel* LeaderboardPanel::create() { return createObject<LeaderboardPanel>(); }

LeaderboardPanel::~LeaderboardPanel() = default;

// The request sent by getTournamentInfo calls back into this panel, so pending requests are
// cleaned up when the panel leaves the scene.
void LeaderboardPanel::onExit() {
    Sprite::onExit();
    cleanNetworkRequests();
}

bool LeaderboardPanel::init() {
    // A missing picture gives the engine's placeholder; only a sprite that cannot be made fails.
    if (!initWithFile("leaderboard/leaderboard_background.png")) return false;
    // GameData may be absent; the labels then start from 0. Otherwise they show the values last
    // stored there until an answer arrives.
    const GameData* d = _cData;
    const float height = getContentSize().height;
    const float cx = static_cast<float>(columnX);

    auto* slide = MenuItemImage::create("leaderboard/leaderboard_btn.png", "leaderboard/leaderboard_btn.png",
                                        [this](Ref* sender) { onClickGo(sender); });
    slide->setPosition(272, height / 2);
    // The tag holds the slide state: 1 while the board is tucked away, 2 while it is out.
    // onClickGo derives the direction from it.
    slide->setTag(1);
    // The button is fully transparent but still takes taps, which makes the board's edge itself
    // the handle.
    slide->setOpacity(0);
    slideButton = slide;

    placeLabel = addLabel(this, std::to_string(d ? d->myOrder : 0), kFont, 30, Vec2(263, 706), kBrown);
    timeTitleLabel = addLabel(this, "TIME", kFont, 20, Vec2(cx, 804));
    timeSubtitleLabel = addLabel(this, "REMAINING", kFont, 20, Vec2(cx, 784));
    timeLabel = addLabel(this, "00:00:00", kFont, 30, Vec2(cx, 749));

    auto* payout = MenuItemImage::create("leaderboard/button_normal.png", "leaderboard/button_pressed.png",
                                         [this](Ref* sender) { onClickPayout(sender); });
    payout->setPosition(cx, 678);
    Label* payoutCaption = addLabel(payout, "PRIZE PAYOUTS", kCellFont, 20,
                                    Vec2(payout->getContentSize().width / 2, payout->getContentSize().height / 2), kBrown);
    payoutCaption->setScaleX(0.7f);
    payoutButton = payout;
    payoutLabel = addLabel(this, numberWithCommas(d ? d->tournamentPayout : 0.0), kFont, 30, Vec2(cx, 628), Color3B::BLACK);

    auto* list = MenuItemImage::create("leaderboard/button_normal.png", "leaderboard/button_pressed.png",
                                       [this](Ref* sender) { onClickTopOrCurrent(sender); });
    list->setPosition(cx, 521);
    // Here the tag tells which list the next tap brings: 1 for the top three, 2 for the current
    // standings. The caption names that next list, while the header names the one on show.
    list->setTag(1);
    listButtonLabel = addLabel(list, "TOP", kFont, 25,
                               Vec2(list->getContentSize().width / 2, list->getContentSize().height / 2), kBrown);
    listButton = list;
    headerLabel = addLabel(this, "CURRENT", kFont, 25, Vec2(cx, 487));
    headerSubLabel = addLabel(this, "STANDINGS", kFont, 25, Vec2(cx, 465));

    Menu* menu = Menu::create(slide, payout, list, nullptr);
    // With the menu at the origin, the item positions above count as points of the panel.
    menu->setPosition(Vec2::ZERO);
    addChild(menu);

    // The labels exist by now, so the answer has something to write into. No rows are built until
    // an accepted answer comes.
    getTournamentInfo();
    scheduleUpdate();
    return true;
}

void LeaderboardPanel::getTournamentInfo() {
    auto* request = new HttpRequest();
    request->setRequestType(HttpRequest::Type::GET);
    request->setUrl(ServerConfig::apiUrl("getTournamentInfo?userId=" + HttpClient::urlEncode(facebookId)));
    request->setResponseCallback(callbackFor(this, &LeaderboardPanel::getTournamentInfoResponse));
    sendNetworkRequest(request);
    // The reference from new is given up once the request has been handed over.
    request->release();
}

void LeaderboardPanel::getTournamentInfoResponse(HttpClient*, HttpResponse* response) {
    if (!response) return;
    // The request is struck off first, whatever its body turns out to hold; a body that is no
    // accepted answer is dropped in resetLeaderboardPanel.
    removeNetworkRequest(response->getHttpRequest());
    resetLeaderboardPanel(response->getResponseDataString());
}

// A refused answer changes nothing, so the board keeps what it showed. GameData must be written
// before the labels and rows, because both read the place and the payout back from there.
void LeaderboardPanel::resetLeaderboardPanel(std::string json) {
    const panels::TournamentAnswer answer = panels::parseTournamentAnswer(json, facebookId);
    if (!answer.accepted) return;
    GameData* d = _cData;
    if (d) {
        if (answer.hasBucketId) d->bucketId = answer.bucketId;
        if (answer.hasPayout) d->tournamentPayout = answer.payout;
        // A player missing from the listed places keeps the earlier myOrder, and the mode 0 rows
        // are then picked around that earlier place.
        if (answer.myOrder > 0) d->myOrder = answer.myOrder;
    }
    users = answer.users;
    if (placeLabel) placeLabel->setString(std::to_string(d ? d->myOrder : 0));
    if (payoutLabel) payoutLabel->setString(numberWithCommas(d ? d->tournamentPayout : 0.0));
    updateTournamentUsers();
}

void LeaderboardPanel::updateTournamentUsers() {
    // The old rows leave the scene before the list is cleared, since cells holds plain pointers
    // and is the one record of which children are rows.
    for (LeaderboardCell* cell : cells) cell->removeFromParentAndCleanup(true);
    cells.clear();
    const GameData* d = _cData;
    const std::vector<tournamentUser> rows =
        panels::leaderboardRows(users, d ? d->myOrder : 0, listMode, d ? d->tournamentPayout : 0.0);
    // The bound of 3 matches the size of kRowY. A row that cannot be created leaves its place
    // empty, and the later ones do not move up.
    for (size_t i = 0; i < rows.size() && i < 3; ++i) {
        LeaderboardCell* cell = LeaderboardCell::createCell(rows[i], listMode);
        if (!cell) continue;
        cell->setPosition(static_cast<float>(columnX), kRowY[i]);
        addChild(cell);
        cells.push_back(cell);
    }
}

void LeaderboardPanel::update(float dt) {
    GameData* d = _cData;
    if (!d) return;
    if (d->tournamentTime > 0) {
        d->tournamentTime -= dt;
    } else {
        // The last subtraction usually ends slightly below 0, for example 0.01 - 0.016. That frame
        // shows "00:00:00" under the old titles; the next one sets exactly 0, which setRemainTime
        // tests for, and stops the updates.
        d->tournamentTime = 0;
        unscheduleUpdate();
    }
    setRemainTime();
}

void LeaderboardPanel::setRemainTime() {
    const GameData* d = _cData;
    const float time = d ? d->tournamentTime : 0.0f;
    if (timeLabel) timeLabel->setString(panels::remainTimeText(time));
    if (!timeTitleLabel || !timeSubtitleLabel) return;
    if (time != 0) {
        // Blinking may have stopped in its hidden half, so the titles are made visible again after
        // their actions are stopped.
        if (_blinking) {
            for (Label* label : {timeTitleLabel, timeSubtitleLabel}) {
                label->stopAllActions();
                label->setVisible(true);
            }
            _blinking = false;
        }
        timeTitleLabel->setString("TIME");
        timeSubtitleLabel->setString("REMAINING");
    } else {
        timeTitleLabel->setString("CALCULATING");
        timeSubtitleLabel->setString("RESULTS");
        // This method runs once per frame while the clock is scheduled; the mark keeps a second
        // endless blink from being stacked on the first.
        if (!_blinking) {
            _blinking = true;
            for (Label* label : {timeTitleLabel, timeSubtitleLabel})
                label->runAction(RepeatForever::create(Blink::create(1.8f, 2)));
        }
    }
}

// The list button's tag is left alone, so its next tap brings the list its caption promises.
void LeaderboardPanel::onClickPayout(Ref*) {
    listMode = 2;
    if (headerLabel) headerLabel->setString("PRIZE");
    if (headerSubLabel) headerSubLabel->setString("PAYOUTS");
    updateTournamentUsers();
}

void LeaderboardPanel::onClickTopOrCurrent(Ref*) {
    if (!listButton) return;
    if (listButton->getTag() == 1) {
        listButton->setTag(2);
        if (listButtonLabel) listButtonLabel->setString("CURRENT");
        if (headerLabel) headerLabel->setString("TOP");
        listMode = 1;
    } else {
        listButton->setTag(1);
        if (listButtonLabel) listButtonLabel->setString("TOP");
        if (headerLabel) headerLabel->setString("CURRENT");
        listMode = 0;
    }
    if (headerSubLabel) headerSubLabel->setString("STANDINGS");
    updateTournamentUsers();
}

void LeaderboardPanel::onClickGo(Ref*) {
    if (!slideButton) return;
    // The button stays off for the 0.4 seconds of the move, so that a second tap cannot add
    // another move before the tag has changed.
    slideButton->setEnabled(false);
    const int tag = slideButton->getTag();
    const float width = getBoundingBox().size.width;
    // Tag 1 gives a factor of +0.5 and tag 2 one of -0.5, so the board moves 0.78 of its width
    // right or left. For a width of 300 that is 234 points out and 234 back.
    const float dx = width * 1.56f * (1.5f - static_cast<float>(tag));
    runAction(Sequence::create(MoveBy::create(0.4f, Vec2(dx, 0)), CallFunc::create([this] {
                                   slideButton->setEnabled(true);
                                   if (slideButton->getTag() != 1) {
                                       slideButton->setTag(1);
                                       return;
                                   }
                                   slideButton->setTag(2);
                                   GameControllerView* screen = GameControllerView::getInstance();
                                   // Closing has returned above, so the rest runs on opening and
                                   // only while a tutorial window is up. Clearing the pointer
                                   // below makes later openings stop here, so the z-order is not
                                   // lowered again for the same window.
                                   if (!screen || !screen->tutorialWindow) return;
                                   if (_cData) _cData->leaderboardTutorialPending = false;
                                   screen->tutorialWindow->removeFromParentAndCleanup(true);
                                   screen->tutorialWindow = nullptr;
                                   screen->tutorialButton = nullptr;
                                   // The panel may be opened by a tap on its own edge instead of
                                   // the tutorial's last tap: the spin button comes back either way.
                                   if (screen->spinButton) screen->spinButton->setEnabled(true);
                                   if (Node* parent = getParent()) parent->reorderChild(this, getLocalZOrder() - 100);
                                   else setLocalZOrder(getLocalZOrder() - 100);
                               }),
                               nullptr));
}
