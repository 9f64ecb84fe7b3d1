// The report of the stage and question-mark scenes: the palm scenes' stages slot by slot (prizes,
// empty, the frog) up to the frog's, the rows' amounts, and the volcano's T / 3, base, multiplier
// and final win.
#include "app/player/BonusPlay.h"
#include "bonus/BonusPalmScenes.h"
#include "bonus/BonusQuestionMarkScenes.h"
#include "catalogue/Helpers.h"

bool reportStageBonus(const BonusSceneFrame& layer, BonusReport& report) {
    if (auto* palm = dynamic_cast<const BonusPalmScene*>(&layer)) {
        static const char* const kOutcome[] = {"taken", "saved", "tenth attempt"};
        report.prizes.clear();
        report.frogPick = 0;
        std::string text = "stages " + std::to_string(palm->playedStages) + " (" + kOutcome[palm->selection] + ")";
        int item = 0;
        for (int i = 0; i < palm->playedStages; ++i) {
            text += i ? " |" : ":";
            for (int v : palm->stageSlots[i]) {
                if (v == kStageFrog) {
                    text += " frog";
                    if (!report.frogPick) report.frogPick = item + 1;
                    ++item;
                } else if (v == 0) {
                    text += " empty";
                } else {
                    text += " " + numberWithCommas(palm->prizeLadder[v]);
                    report.prizes.push_back(palm->prizeLadder[v]);
                    ++item;
                }
            }
        }
        report.details = text;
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
