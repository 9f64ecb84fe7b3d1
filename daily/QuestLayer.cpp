#include "daily/QuestLayer.h"

double QuestLayer::getTimeToQuestRoll() { return 0; }

void QuestLayer::rollQuest() {}
