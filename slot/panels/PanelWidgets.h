#pragma once
// Pieces the slot screen's panels and feature popups share:
//
// - the labels of the panels above the reels;
// - the last-winner area of the two panels above the reels (the side-feature panel and the jackpot
//   panel): the "getWinner" request, the answer's id, name, amount and photo, and the photo's
//   download into the writable path;
// - the full-window congratulation backdrop of the jackpot scratcher's and the money meter's
//   popups.
#include <functional>
#include <string>

#include "engine/Geometry.h"
#include "slot/panels/PanelRules.h"
#include "state/NetworkLayer.h"

namespace engine {
class Label;
class Node;
class Sprite;
}  // namespace engine

namespace panels {

// A TrueType label in the panels' font ("fonts/ebrimabd.ttf"), in the colour, added to the parent
// at the point.
engine::Label* addPanelLabel(engine::Node* parent, const std::string& text, float size, const engine::Vec2& at,
                             const engine::Color3B& colour = engine::Color3B::WHITE);

// ---- the last winner ----------------------------------------------------------------------------------

// Sends GET <API base>/getWinner?location=<row + 1> through the panel's request list.
void sendWinnerRequest(NetworkLayer& panel, int row, NetworkLayer::Callback answer);
// Sends GET url, unchanged, through the panel's request list; the answer goes to its save_photo.
void sendPhotoRequest(NetworkLayer& panel, const std::string& url);
// Applies the winner part of an answer's body: winnerId, the name and amount labels, and the photo
// (its address is fetched with fetchPhoto when the id can name a file; null puts the placeholder
// back with showPlaceholder). An answer that is not accepted changes nothing. Returns the answer,
// for what else a panel takes of it.
WinnerAnswer applyWinnerArea(const std::string& body, std::string& winnerId, engine::Label* nameLabel,
                             engine::Label* amountLabel, const std::function<void(const std::string&)>& fetchPhoto,
                             const std::function<void()>& showPlaceholder);
// A photo answer: takes the request off the panel's list; a succeeded answer whose body is a
// picture is saved as the winner's photo. Returns the saved file's path (its old texture dropped
// from the cache), empty when nothing was saved.
std::string saveWinnerPhoto(NetworkLayer& panel, engine::HttpResponse* response, const std::string& winnerId);
// Shows the file on the photo sprite, scaled to the width in points.
void showPhoto(engine::Sprite* photo, const std::string& file, float width);

// ---- the congratulation backdrop --------------------------------------------------------------------

// Adds to the layer a window-size "temno.png" item without action at the window's centre, in a
// menu at the origin (it takes every touch that no button takes), and on it, in window points: the
// "bonus_common/congrats_light.png" glow (scale fScaleN, fading in and out over 2 s each, for ever),
// the title picture (the jackpot scratcher's "jackpot_scratch/js_congrats_text.png" unless another
// is given) at (0.5, 0.8) of the window, the turning "bonus_common/light.png" (vertical scale
// 1.8 x fScaleN, horizontal lightScaleX, 360 degrees every 5 s) and a running coin rain of ratio
// 1000. Returns the backdrop; light receives the turning light.
engine::Node* addCongratulationBackdrop(engine::Node* layer, float lightScaleX, engine::Sprite** light,
                                        const char* title = "jackpot_scratch/js_congrats_text.png");

}  // namespace panels
