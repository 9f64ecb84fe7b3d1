#pragma once
// The bonus for connecting the account to the social network: 300,000 credits, paid once per
// player through the ledger (kCreditAddFromExternalReward), then the profile saved. Every screen
// that completes a social login calls it after it has applied the server's answer, so that the
// answer's credits do not overwrite the bonus and a second login, on any screen, pays nothing.
// The preference "facebook_login_bonus" records that it was paid.
inline constexpr double kSocialLoginBonus = 300000.0;
inline constexpr const char* kSocialLoginBonusKey = "facebook_login_bonus";

// Pays the bonus unless it was paid before; true when it paid now. Nothing without a game record.
bool paySocialLoginBonusOnce();
