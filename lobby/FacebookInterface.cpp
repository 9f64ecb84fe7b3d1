#include "lobby/FacebookInterface.h"

int fbIndex = 0;
bool fb_log_status = false;

FacebookInterface* FacebookInterface::sharedInstance() {
    static FacebookInterface instance;
    return &instance;
}

void FacebookInterface::sendRequests(int origin) { pendingIndex = origin; }

void FacebookInterface::login(int index, const char*) { pendingIndex = index; }

void FacebookInterface::shareFacebook() {}
