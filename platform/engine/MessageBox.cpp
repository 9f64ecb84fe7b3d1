/*
 * Logs each message box and appends it to one process-wide list that callers can read back or
 * clear.
 */
#include "engine/MessageBox.h"

#include "engine/Log.h"

namespace engine {

namespace {
std::vector<ShownMessageBox>& boxes() {
    static std::vector<ShownMessageBox> list;
    return list;
}
}  // namespace

void MessageBox(const char* message, const char* title) {
    // A null message or title is recorded as an empty string.
    ShownMessageBox box{message ? message : "", title ? title : ""};
    log("MessageBox [%s] %s", box.title.c_str(), box.message.c_str());
    boxes().push_back(std::move(box));
}

const std::vector<ShownMessageBox>& shownMessageBoxes() { return boxes(); }

void clearShownMessageBoxes() { boxes().clear(); }

}  // namespace engine
