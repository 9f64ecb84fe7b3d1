#pragma once
// The system message box, headless: each box shown is logged and recorded (text and title) so
// that tests can read what the player was told.
#include <string>
#include <vector>

namespace engine {

void MessageBox(const char* message, const char* title);

struct ShownMessageBox {
    std::string message;
    std::string title;
};

// Every box shown since the last clear, oldest first.
const std::vector<ShownMessageBox>& shownMessageBoxes();
void clearShownMessageBoxes();

}  // namespace engine
