#pragma once
// Downloaded asset access: the art of a location and the characters of a world either come with
// the app or sit in an asset zip that the game server provides, saved whole in the writable path.
// A downloaded zip is never unpacked: each member is read out of it when it is needed and put into
// the engine's caches under the name that was asked for, so every screen asks for a file by its
// relative path ("Location_%d/...", "World%d/...") and gets the same result either way.
//
// All of it runs on the main thread.
#include <cstddef>
#include <string>

#include "engine/Image.h"

namespace engine {
class ParticleSystemQuad;
class Sprite;
class SpriteBatchNode;
class Texture2D;
}  // namespace engine

// ---- Zip names in the writable path --------------------------------------------------------------

// Writable path + "assets_world_32_%d.zip" with the world number (1-based: world index w is w + 1).
std::string getWorldAssetsZipFile(int worldNumber);
// Writable path + "assets_location_32_%d.zip" with the row + 1.
std::string getLocationAssetsZipFile(int row);
// The location zip of the row is in the writable path.
bool isLocationAssetDownloaded(int row);

// The current location (row locationIndex) comes with the app: its zip URL is empty. A row
// outside the table is not built in (and has no zip either).
bool LocationAssetBuiltIn();
// World index 0 and the indexes above 2 come with the app; worlds 1 and 2 are downloaded.
bool WorldAssetBuiltIn(int worldIndex);
// The world number (1-based) of a location row's characters: row / 5 + 1, except that a row at
// the start of a world (row % 5 == 0) counts to the world before it when the flag is set.
int worldNumberForRow(int row, bool flag);

// ---- Images out of the zips ----------------------------------------------------------------------

// The member of the current location's zip, decoded; null when the zip or the member is missing or
// the bytes do not decode. The caller owns the one reference of the new image.
engine::Image* LocationLoadImage(const std::string& name);
// The same from the zip of a world (1-based number).
engine::Image* WorldLoadImage(const std::string& name, int worldNumber);

// ---- Textures, sprites and batch nodes ------------------------------------------------------------
// A built-in location loads the file from the app package through the engine's caches (which give
// a placeholder for a missing image). A downloaded location never falls back to the package: the
// texture cache is asked for the name first, then the member of the zip is decoded and cached
// under the name exactly as asked, so one member is decoded at most once while it stays cached;
// a missing zip or member or bytes that do not decode give null.

// The texture of a location file. LocationAddImage is the same operation.
engine::Texture2D* LocationLoadTexture(const std::string& name);
engine::Texture2D* LocationAddImage(const std::string& name);
// The texture of a member of a world's zip (1-based number), cached under the name; null when
// nothing is found.
engine::Texture2D* WorldLoadTexture(const std::string& name, int worldNumber);
// A new (autoreleased) sprite showing the location file; null when nothing is found.
engine::Sprite* LocationLoadSprite(const std::string& name);
// A sprite from the package when the package has the file, whatever the world; else from the zip
// of the world of the row (worldNumberForRow); null when neither has it.
engine::Sprite* WorldLoadSprite(const std::string& name, int row, bool flag);
// A batch node on the location file's texture, with the initial capacity 29 whatever the caller
// passes (a batch node grows by itself); null when nothing is found.
engine::SpriteBatchNode* LocationCreateSpriteBatchNode(const std::string& name, int capacity);

// ---- Sprite sheets and particle definitions -------------------------------------------------------

// Adds the frames of a sprite sheet. Built in: the engine's sheet loading; true. Downloaded: the
// texture is the sheet's name with its last ".plist" replaced by ".png" (LocationLoadTexture) and
// the frames are those the sheet member of the zip describes, all on that texture; false, with
// nothing added, when the texture or the sheet member is missing (or the name has no ".plist").
bool LocationAddSpriteFramesWithFile(const std::string& plist);
// Removes the frames a sheet names (read from the zip for a downloaded location); the texture stays
// cached. Always true.
bool LocationRemoveSpriteFramesWithFile(const std::string& plist);
// A new (autoreleased) particle system from a definition file, or from the member of the zip for
// a downloaded location; null when there is no definition or the engine cannot build one.
engine::ParticleSystemQuad* LocationGetParticleSystemQuad(const std::string& plist);

// ---- Writing a downloaded zip --------------------------------------------------------------------

// Writes a downloaded zip to its place: only bytes that open as a zip, through a temporary file
// that is renamed over the path once complete. False (and nothing changed at the path) for a cut
// or broken body or a failed write.
bool writeDownloadedZip(const void* bytes, size_t size, const std::string& fullPath);

// ---- The bonus-game list -------------------------------------------------------------------------

constexpr int kBonusGameNameSlots = 24;

// Entry k: the name of machine kind k's theme on the game server (the splash scene's reel-rule
// request sends it), and its bonus game's display name. Empty until the list is downloaded;
// entries the list does not reach keep their text.
extern std::string locationKeys[kBonusGameNameSlots];
extern std::string bonusGameNames[kBonusGameNameSlots];

// Writes the downloaded list (a property list whose root is an array of dictionaries with the
// strings "id" and "bonusname"; element i describes kind i) to writable path + file name, reads
// the file back and fills both arrays from it: the first 24 elements, an element that is not a
// dictionary leaving its entries alone, a missing or non-text member giving the empty text.
// False when a step fails unexpectedly or the name is not a plain file name; entries already
// written stay.
bool saveBonusGameNames(const std::string& content, const std::string& fileName);
