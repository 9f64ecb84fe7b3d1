#include "lobby/TeleportPopup.h"

TeleportPopup* TeleportPopup::create() { return engine::createObject<TeleportPopup>(); }

bool TeleportPopup::init() { return ClosingPopupLayer::init(); }

void TeleportPopup::onClickPlay(engine::Ref*) { close(); }

void TeleportPopup::onClickClose(engine::Ref*) { close(); }
