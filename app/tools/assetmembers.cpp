// Writes the member lists of the local server's asset zips from the game's placeholder manifest:
//
//   devserver_assetmembers [MANIFEST [ASSETS_DIR]]
//
// (defaults: resources/placeholders.txt and devserver/content/assets of the repository). Run it
// after changing the manifest's "Location_*/" or "World*/" entries; the content test fails while
// the committed lists differ from the manifest's.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/tools/AssetMembers.h"
#include "engine/Log.h"

int main(int argc, char** argv) {
    const std::string manifestFile = argc > 1 ? argv[1] : PLACEHOLDER_MANIFEST_FILE;
    const std::filesystem::path assets = argc > 2 ? argv[2] : DEVSERVER_ASSETS_DIR;
    engine::PlaceholderManifest* manifest = engine::PlaceholderManifest::getInstance();
    if (!manifest->load(manifestFile)) {
        std::fprintf(stderr, "devserver_assetmembers: %s is not a readable manifest\n", manifestFile.c_str());
        return 1;
    }
    const assetmembers::Lists lists = assetmembers::fromManifest(*manifest);
    if (!lists.error.empty()) {
        std::fprintf(stderr, "devserver_assetmembers: %s\n", lists.error.c_str());
        return 1;
    }
    for (const auto& [name, text] : {std::pair{"location_members.txt", &lists.location},
                                     std::pair{"world_members.txt", &lists.world}}) {
        const std::filesystem::path path = assets / name;
        const std::filesystem::path temporary = path.string() + ".part";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out << *text;
            if (!out) {
                std::fprintf(stderr, "devserver_assetmembers: cannot write %s\n", temporary.c_str());
                return 1;
            }
        }
        std::filesystem::rename(temporary, path);
        std::printf("wrote %s\n", path.c_str());
    }
    return 0;
}
