#pragma once
// The member lists of the local server's asset zips (content/assets/location_members.txt and
// world_members.txt), made from the game's placeholder manifest, so that a picture the game reads
// out of a downloaded zip has the size of the one the engine makes up when it has no file:
//   - every picture and sprite sheet of the manifest under "Location_*/" is a member of each
//     location's zip (a sheet as its frame list and its picture; its frames must be of one size,
//     which the server lays out in the same grid as the engine);
//   - every particle file under "Location_*/" is a member of each location's zip (a placeholder
//     emitter that the server writes);
//   - under "World*/", the pair "character_*_lock.png" / "character_*_unlock.png" gives the size of
//     every machine's character pictures, and any other picture is a member of each world's zip.
// Used by devserver_assetmembers (which writes the lists) and by the content test (which checks
// that the committed lists are the manifest's).
#include <string>

#include "engine/PlaceholderManifest.h"

namespace assetmembers {

struct Lists {
    std::string location;
    std::string world;
    std::string error;  // "" when the manifest could be expressed as member lists
};

inline constexpr const char* kLocationPrefix = "Location_*/";
inline constexpr const char* kWorldPrefix = "World*/";

inline Lists fromManifest(const engine::PlaceholderManifest& manifest) {
    Lists out;
    out.location =
        "# Members of every downloadable location zip, under \"Location_<machine kind + 1>/\".\n"
        "# Made from resources/placeholders.txt by devserver_assetmembers; do not edit by hand.\n"
        "#   image PATH WIDTH HEIGHT            a picture (.png or .jpg by the extension)\n"
        "#   sheet PATH CELLW CELLH FRAMES      PATH.plist (sprite frames) and PATH.png (its texture);\n"
        "#                                      FRAMES is \"reel\" (the reel-symbol frames), a comma list,\n"
        "#                                      or \"-\" (one frame named after the sheet's picture)\n"
        "#   particle PATH                      a particle definition (a short placeholder emitter)\n";
    out.world =
        "# Members of every world zip, under \"World<number>/\".\n"
        "# Made from resources/placeholders.txt by devserver_assetmembers; do not edit by hand.\n"
        "#   characters WIDTH HEIGHT   character_<NN>_lock.png and character_<NN>_unlock.png of each\n"
        "#                             machine of the world (NN = machine kind + 1)\n"
        "#   image PATH WIDTH HEIGHT\n";
    auto fail = [&](const std::string& why) {
        out.error = why;
        return out;
    };
    auto under = [](const std::string& name, const char* prefix) { return name.rfind(prefix, 0) == 0; };
    auto plain = [](const std::string& s) { return s.find_first_of("*, \t") == std::string::npos && !s.empty(); };
    auto size = [](const engine::Size& s) {
        return std::to_string(static_cast<int>(s.width)) + " " + std::to_string(static_cast<int>(s.height));
    };
    auto isSheetPicture = [&](const std::string& name) {
        for (const auto& sheet : manifest.sheets())
            if (sheet.texture == name) return true;
        return false;
    };

    const std::string characterLock = std::string(kWorldPrefix) + "character_*_lock.png";
    const std::string characterUnlock = std::string(kWorldPrefix) + "character_*_unlock.png";
    const engine::PlaceholderManifest::Entry* lock = nullptr;
    const engine::PlaceholderManifest::Entry* unlock = nullptr;
    for (const auto& image : manifest.images()) {
        if (isSheetPicture(image.name)) continue;
        if (under(image.name, kLocationPrefix)) {
            const std::string path = image.name.substr(std::string(kLocationPrefix).size());
            if (!plain(path)) return fail("location picture \"" + image.name + "\" needs a plain name");
            out.location += "image " + path + " " + size(image.size) + "\n";
        } else if (image.name == characterLock) {
            lock = &image;
        } else if (image.name == characterUnlock) {
            unlock = &image;
        } else if (under(image.name, kWorldPrefix)) {
            const std::string path = image.name.substr(std::string(kWorldPrefix).size());
            if (!plain(path)) return fail("world picture \"" + image.name + "\" needs a plain name");
            out.world += "image " + path + " " + size(image.size) + "\n";
        }
    }
    if (lock || unlock) {
        if (!lock || !unlock || lock->size != unlock->size)
            return fail("the character pictures need a lock and an unlock entry of one size");
        out.world += "characters " + size(lock->size) + "\n";
    }

    for (const auto& sheet : manifest.sheets()) {
        if (under(sheet.plist, kWorldPrefix)) return fail("world zips hold no sheets: \"" + sheet.plist + "\"");
        if (!under(sheet.plist, kLocationPrefix)) continue;
        const std::string plist = sheet.plist.substr(std::string(kLocationPrefix).size());
        const size_t dot = plist.rfind(".plist");
        if (dot == std::string::npos || dot + 6 != plist.size() || !plain(plist))
            return fail("location sheet \"" + sheet.plist + "\" needs a plain .plist name");
        const std::string path = plist.substr(0, dot);
        if (sheet.texture != std::string(kLocationPrefix) + path + ".png")
            return fail("location sheet \"" + sheet.plist + "\" must have its picture beside it, named alike");
        if (sheet.frames.empty()) return fail("location sheet \"" + sheet.plist + "\" has no frames");
        const engine::Size cell = manifest.frames()[sheet.frames.front()].size;
        std::string names;
        for (int i : sheet.frames) {
            const auto& frame = manifest.frames()[i];
            if (frame.size != cell) return fail("the frames of location sheet \"" + sheet.plist + "\" differ in size");
            if (!plain(frame.name)) return fail("frame \"" + frame.name + "\" needs a plain name");
            names += (names.empty() ? "" : ",") + frame.name;
        }
        out.location += "sheet " + path + " " + size(cell) + " " + names + "\n";
    }
    for (const std::string& particle : manifest.particles()) {
        if (under(particle, kWorldPrefix)) return fail("world zips hold no particle files: \"" + particle + "\"");
        if (!under(particle, kLocationPrefix)) continue;
        const std::string path = particle.substr(std::string(kLocationPrefix).size());
        if (!plain(path)) return fail("location particle file \"" + particle + "\" needs a plain name");
        out.location += "particle " + path + "\n";
    }
    return out;
}

}  // namespace assetmembers
