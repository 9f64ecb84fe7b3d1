// The report of the stage and question-mark scenes: the palm and wave scenes' stages slot by slot
// (prizes, empty, the frog) up to the frog's, the rows' amounts, and the volcano's T / 3, base,
// multiplier and final win.
#include "app/player/BonusPlay.h"
#include "bonus/BonusPalmScenes.h"
#include "bonus/BonusQuestionMarkScenes.h"
#include "bonus/BonusWaveScenes.h"
#include "catalogue/Helpers.h"

namespace {

// The stages slot by slot up to the frog's.
template <typename Scene>
void reportStages(const Scene& scene, BonusReport& report) {
    static const char* const kOutcome[] = {"taken", "saved", "tenth attempt"};
    report.prizes.clear();
    report.frogPick = 0;
    std::string text = "stages " + std::to_string(scene.playedStages) + " (" + kOutcome[scene.selection] + ")";
    int item = 0;
    for (int i = 0; i < scene.playedStages; ++i) {
        text += i ? " |" : ":";
        for (int v : scene.stageSlots[i]) {
            if (v == kStageFrog) {
                text += " frog";
                if (!report.frogPick) report.frogPick = item + 1;
                ++item;
            } else if (v == 0) {
                text += " empty";
            } else {
                text += " " + numberWithCommas(scene.prizeLadder[v]);
                report.prizes.push_back(scene.prizeLadder[v]);
                ++item;
            }
        }
    }
    report.details = text;
}

}  // namespace

bool reportStageBonus(const BonusSceneFrame& layer, BonusReport& report) {
    if (auto* palm = dynamic_cast<const BonusPalmScene*>(&layer)) {
        reportStages(*palm, report);
        return true;
    }
    if (auto* wave = dynamic_cast<const BonusWaveScene*>(&layer)) {
        reportStages(*wave, report);
        return true;
    }
    if (auto* marks = dynamic_cast<const BonusQuestionMarkScene*>(&layer)) {
        report.prizes.assign(marks->prizeAmounts.begin(), marks->prizeAmounts.end());
        report.frogPick = 0;
        std::string text = "rows";
        for (double a : marks->prizeAmounts) text += " " + numberWithCommas(a);
        if (auto* volcano = dynamic_cast<const BonusAncientVolcanoScene*>(marks)) {
            const int times = volcano->fourfold ? 4 : 2;
            report.composed = marks->composedTotal * times;
            text = "T/3 " + numberWithCommas(volcano->dividedTarget) + "  base " + numberWithCommas(volcano->base) + "  " +
                   text + "  x" + std::to_string(times) + "  final " + numberWithCommas(report.composed);
        }
        report.details = text;
        return true;
    }
    return false;
}
