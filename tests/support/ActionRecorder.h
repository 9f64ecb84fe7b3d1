#pragma once
// An owner for popups under test: records every report it is given (sender and code), in order.
#include <vector>

#include "catalogue/ActionDelegate.h"

namespace testsupport {

struct ActionRecorder : ActionDelegate {
    void onAction(engine::Ref* sender, int code, void*) override {
        senders.push_back(sender);
        codes.push_back(code);
    }
    std::vector<engine::Ref*> senders;
    std::vector<int> codes;
};

}  // namespace testsupport
