// gen_data: writes every picture, map and model of the game's data tree from fixed seeds.
// Usage: gen_data [output data directory] [--preview directory]

#include <cstdio>
#include <string>
#include <sys/stat.h>

#include <IL/il.h>

#include "tools/datagen/GroundTextures.h"
#include "tools/datagen/Showcase.h"
#include "tools/datagen/Terrain.h"

namespace {

void makeDirectory(const std::string& path)
{
    mkdir(path.c_str(), 0755);
}

}  // namespace

int main(int argc, char** argv)
{
    std::string dataDir = KELVO_DATA_DIR;
    std::string previewDir;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--preview" && i + 1 < argc)
            previewDir = argv[++i];
        else
            dataDir = argument;
    }
    ilInit();
    makeDirectory(dataDir);
    for (const char* folder : {"/base", "/Texture", "/Models"})
        makeDirectory(dataDir + folder);
    if (!previewDir.empty())
        makeDirectory(previewDir);

    Terrain terrain;
    terrain.save(dataDir);
    terrain.report();
    if (!previewDir.empty())
    {
        terrain.savePreview(previewDir + "/terrain.png");
        renderOverview(terrain, previewDir + "/overview.png");
    }

    makeGrass(512).save(dataDir + "/Texture/Gras.bmp", 3);
    makeStone(512).save(dataDir + "/Texture/Stein.bmp", 3);

    std::printf("data written to %s\n", dataDir.c_str());
    return 0;
}
