/*
 * Pays a fixed credit bonus at most once, with a stored preference as the guard.
 */
#include "state/SocialLoginBonus.h"

#include "engine/UserDefault.h"
#include "state/CreditLedger.h"
#include "state/GameData.h"
#include "state/ProfileSync.h"

bool paySocialLoginBonusOnce() {
    if (!_cData) return false;
    engine::UserDefault* prefs = engine::UserDefault::getInstance();
    if (prefs->getBoolForKey(kSocialLoginBonusKey, false)) return false;
    // The mark is flushed before the credits are added, so a stop between the two loses the bonus
    // rather than paying it twice.
    prefs->setBoolForKey(kSocialLoginBonusKey, true);
    prefs->flush();
    addCredit(kSocialLoginBonus, kCreditAddFromExternalReward, 0);
    saveUserInfo();
    return true;
}
