#include "app/player/SlotSession.h"

#include <rapidjson/document.h>

#include <cstdio>
#include <typeinfo>

#include "app/player/AnswerFields.h"
#include "app/player/PlayerTaps.h"
#include "catalogue/AssetAccess.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "catalogue/Rules.h"
#include "catalogue/ServerConfig.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/MenuItem.h"
#include "engine/TestHarness.h"
#include "engine/UserDefault.h"
#include "slot/GameControllerView.h"
#include "slot/math/SlotMath.h"
#include "slot/reels/GameFieldView.h"
#include "state/GameData.h"
#include "state/JsonText.h"
#include "state/ProfileSync.h"

using namespace engine;
using player::intOf;
using player::textOf;

SlotSession::SlotSession(SlotSessionOptions options) : _options(options), _player(std::move(options)) {
    _player.onNotice = [this](const std::string& text) {
        if (onNotice) onNotice(text);
    };
}

GameControllerView* SlotSession::screen() const { return GameControllerView::getInstance(); }

bool SlotSession::startUp() {
    const bool ok = _player.startUp();
    _summary.playerId = _player.playerId();
    _summary.restoreProblem = _player.restoreProblem();
    return ok;
}

// ---- entering the machine ----------------------------------------------------------------------------

bool SlotSession::enterMachine() {
    const int row = _options.machine;
    const LocationRecord* location = locationAt(row);
    if (!location || location->id == kMachineNone)
        return fail("machine " + std::to_string(row) + " is not a machine of the location table (rows 0..24 with a machine)");
    locationIndex = row;
    GameData& d = _player.record();

    // The location's art, when it does not come with the app.
    if (!LocationAssetBuiltIn() && !isLocationAssetDownloaded(row)) {
        std::string zip;
        const std::string why = _player.fetch(ServerConfig::hostUrl(location->zipUrl), "the location's asset zip", zip);
        if (!why.empty()) return fail(why);
        if (!writeDownloadedZip(zip.data(), zip.size(), getLocationAssetsZipFile(row)))
            return fail("the location's asset zip could not be downloaded");
    }

    // The bonus-game list (the theme keys of the machines).
    std::string list;
    std::string why = _player.fetch(ServerConfig::apiUrl("getBonusGameName?index=6"), "the bonus-game list", list);
    if (!why.empty()) return fail(why);
    rapidjson::Document doc;
    if (!parseJsonObject(list, doc) || intOf(doc, "flag") != 1 || textOf(doc, "data").empty() ||
        !saveBonusGameNames(textOf(doc, "data"), "bonus_games.plist"))
        return fail("the bonus-game list could not be read");
    const std::string theme = location->id >= 0 && location->id < kBonusGameNameSlots ? locationKeys[location->id] : "";
    if (theme.empty()) return fail("the bonus-game list names no theme for machine " + std::to_string(row));

    // The three reel-rule files.
    std::string rules;
    why = _player.fetch(ServerConfig::apiUrl("getNewReelRule?themeName=" + HttpClient::urlEncode(theme) +
                                             "&paidUser=" + std::to_string(d.totalMoneySpent > 0 ? 1 : 0)),
                        "the reel rules", rules);
    if (!why.empty()) return fail(why);
    if (!writeReelRules(rules)) return false;

    // A machine the player has not unlocked is played as the lobby's sneak preview plays it.
    _summary.sneakPreview = !d.locationUnlocked[row];
    d.sneakPreviewMode = _summary.sneakPreview ? 1 : 0;

    // The transition scene hands over with the bet step unset and no result of an earlier run.
    d.betIndex = -1;
    d.bonusSpinResult = 0;
    d.freeSpinsWin = 0;
    d.lastLinesResult = 0;
    _summary.creditsAtStart = d.credits;
    _summary.levelAtStart = d.level;
    _uploadsAtStart = profileUploadsSent;
    _ledgerAtStart = d.sessionCreditsTotal;

    _player.harness().runScene(GameControllerView::scene());
    if (!screen()) return fail("the slot screen could not be built");
    _player.harness().step(2);
    _entered = true;
    return stepUntilIdle();
}

bool SlotSession::writeReelRules(const std::string& body) {
    rapidjson::Document doc;
    if (!parseJsonObject(body, doc) || intOf(doc, "flag") != 1)
        return fail("the game server gave no reel rules: " + body.substr(0, 200));
    FileUtils* files = FileUtils::getInstance();
    UserDefault* prefs = UserDefault::getInstance();
    const int location = intOf(doc, "location");
    const int type = intOf(doc, "location_type");
    for (int j = 0; j < kReelRuleFileCount; ++j) {
        const std::string text = textOf(doc, ("data" + std::to_string(j)).c_str());
        if (text.empty()) return fail("the reel rules lack file " + std::to_string(j));
        char name[96];
        std::snprintf(name, sizeof name, "ravo_distribution_%d_%d_%d.plist", location, type, j);
        const std::string path = files->getWritablePath() + name;
        const std::string temporary = path + ".part";
        if (!files->writeStringToFile(text, temporary) || !files->renameFile(temporary, path))
            return fail(std::string("could not write ") + name);
        prefs->setStringForKey(reelRuleFileKey(j), path);
    }
    prefs->flush();
    return true;
}

// ---- playing ---------------------------------------------------------------------------------------

bool SlotSession::screenIdle() const { return slotScreenIdle(); }

bool SlotSession::stepUntilIdle() {
    const double start = Director::getInstance()->getTotalTime();
    int frames = 0;
    while (!screenIdle()) {
        if (Director::getInstance()->getTotalTime() - start > _options.maxGameSecondsPerStep) {
            GameControllerView* s = screen();
            std::string why = "the slot screen did not come back to idle (game state " +
                              std::to_string(_player.record().gameState);
            if (s) {
                why += std::string(", run in progress ") + (s->spinInProgress ? "yes" : "no") + ", spin button " +
                       (s->spinButton && s->spinButton->isEnabled() ? "enabled" : "disabled");
                for (Node* child : s->getChildren())
                    if (child->getLocalZOrder() >= 31 && child->getLocalZOrder() < 1000)
                        why += std::string(", over it: ") + typeid(*child).name();
            } else {
                why += ", no slot screen";
            }
            return fail(why + ")");
        }
        // A player taps a popup that waits for a tap, a moment after it shows.
        std::string miss;
        if (++frames % 30 == 0 && !(onWaitingPopup && onWaitingPopup()) && !tapWaitingPopup(&miss) && !miss.empty())
            return fail(miss);
        _player.harness().step();
    }
    return true;
}

bool SlotSession::playSpin(SlotSpinReport* report) {
    if (!_entered) return fail("the machine has not been entered");
    if (!stepUntilIdle()) return false;
    GameData& d = _player.record();
    GameControllerView* s = screen();
    if (d.gameState == kGameStateLowCredits || d.credits < d.selectedBet) {
        _summary.stoppedForCredits = true;
        return false;
    }
    SlotSpinReport r;
    r.index = _summary.spins + 1;
    r.creditsBefore = d.credits;
    const int levelBefore = d.level;
    std::string miss;
    if (!tapMenuItem(s->spinButton, &miss)) return fail("the spin button could not be tapped: " + miss);
    if (d.gameState != kGameStateSpinning) return fail("the tap did not start a run (game state " + std::to_string(d.gameState) + ")");
    r.bet = d.currentBet;
    r.rows = SlotRules::playedRows();
    const int m = machineIndexForRow(locationIndex);
    if (m >= 0)
        for (int row = 0; row < kFieldRowCount; ++row)
            for (int reel = 0; reel < kReelCount; ++reel) r.field[row][reel] = d.gameField[m][row][reel];
    r.lineWin = d.state.win;
    r.wonLines = static_cast<int>(s->wonLines.size());
    r.freeSpinsAwarded = d.state.freeSpinsAwarded;
    r.featureWin = d.bonusGameWin;
    r.bonusGame = d.state.bonusSymbolCount > 2;
    _summary.spins += 1;
    _summary.totalBet += r.bet;

    if (!stepUntilIdle()) return false;
    r.creditsAfter = d.credits;
    r.won = r.creditsAfter - r.creditsBefore + r.bet;
    r.levelUp = d.level != levelBefore;
    _summary.totalWon += r.won;
    if (report) *report = r;
    if (onSpin) onSpin(r);
    return true;
}

bool SlotSession::leave() {
    if (!_entered) return fail("the machine has not been entered");
    if (!stepUntilIdle()) return false;
    GameControllerView* s = screen();
    std::string miss = "there is none";
    if (!s->homeButton || !tapMenuItem(s->homeButton, &miss)) return fail("the home button could not be tapped: " + miss);
    // The cross-fade to the transition scene; the slot screen leaves the stage at its end.
    const double start = Director::getInstance()->getTotalTime();
    while (GameControllerView::slotScreenActive || Director::getInstance()->getNextScene()) {
        if (Director::getInstance()->getTotalTime() - start > 10) return fail("the slot screen did not leave");
        _player.harness().step();
    }
    _player.harness().step(2);
    _entered = false;
    if (!_player.waitForAnswers([] { return HttpClient::getInstance()->getPendingRequestCount() == 0; }))
        return fail("the game server did not answer every request");
    if (!_player.finishProfileUploads()) return false;
    const ProfileUploadStatus uploads = profileUploadStatus();
    _summary.profileUnsent = uploads.unsent;
    _summary.serverCreditsKnown = uploads.serverCreditsKnown;
    _summary.serverCredits = uploads.serverCredits;
    GameData& d = _player.record();
    _summary.creditsAtEnd = d.credits;
    _summary.levelAtEnd = d.level;
    _summary.ledgerBooked = d.sessionCreditsTotal - _ledgerAtStart;
    _summary.profileUploads = profileUploadsSent - _uploadsAtStart;
    _summary.gameSeconds = Director::getInstance()->getTotalTime();
    _summary.wallSeconds = _player.wallSeconds();
    return true;
}

bool SlotSession::run() {
    if (!startUp() || !enterMachine()) return false;
    for (int i = 0; i < _options.spins; ++i) {
        if (!playSpin(nullptr)) {
            if (_summary.stoppedForCredits) break;
            return false;
        }
    }
    return leave();
}

// ---- text ------------------------------------------------------------------------------------------

const char* SlotSession::symbolName(int id) {
    if (id >= 0 && id < kNamedSymbolCount) return symbol_indices[id].data();
    if (id == kSymbolOrb) return "OB";
    return "??";
}

std::string SlotSession::describe(const SlotSpinReport& r) {
    std::string field;
    for (int row = 0; row < r.rows; ++row) {
        if (row) field += " | ";
        for (int reel = 0; reel < kReelCount; ++reel) {
            if (reel) field += ' ';
            field += symbolName(r.field[row][reel]);
        }
    }
    char head[96];
    std::snprintf(head, sizeof head, "spin %4d  bet %s  ", r.index, numberWithCommas(r.bet).c_str());
    std::string line = head + std::string("[") + field + "]  ";
    char lines[64];
    std::snprintf(lines, sizeof lines, "lines %d win %s", r.wonLines, numberWithCommas(r.lineWin).c_str());
    line += lines;
    if (r.freeSpinsAwarded > 0) line += "  free spins " + std::to_string(r.freeSpinsAwarded);
    if (r.bonusGame) line += "  bonus game " + numberWithCommas(r.featureWin);
    if (r.won != r.lineWin) line += "  credited " + numberWithCommas(r.won);
    if (r.levelUp) line += "  level up";
    line += "  credits " + numberWithCommas(r.creditsAfter);
    return line;
}
