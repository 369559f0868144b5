// gen_data: writes every picture, map, model and sound of the game's data tree from fixed seeds.
// Usage: gen_data [output data directory] [--preview directory] [--icons directory]

#include <cstdio>
#include <string>
#include <utility>
#include <sys/stat.h>

#include <IL/il.h>
#include <glm/gtc/matrix_transform.hpp>

#include "game/DesignFacts.h"
#include "tools/datagen/Font.h"
#include "tools/datagen/GroundTextures.h"
#include "tools/datagen/Icon.h"
#include "tools/datagen/Models.h"
#include "tools/datagen/Pictures.h"
#include "tools/datagen/Scenery.h"
#include "tools/datagen/Showcase.h"
#include "tools/datagen/Sounds.h"
#include "tools/datagen/Terrain.h"
#include "tools/datagen/UnitTextures.h"

namespace {

// Creates a single level, so the parent has to exist already. The result of mkdir is not looked
// at, which lets a repeated run carry on when the directory is there.
void makeDirectory(const std::string& path)
{
    mkdir(path.c_str(), 0755);
}

// The name becomes both the file name and the name handed to writeObj. The Models folder must have
// been made before the first call.
void writeModel(const Mesh& mesh, const std::string& dataDir, const std::string& name)
{
    mesh.writeObj(dataDir + "/Models/" + name + ".obj", name);
    std::printf("  %-12s %5d triangles\n", name.c_str(), mesh.triangleCount());
}

// In a product such as moved(a) * rotation, the rotation acts first, so a piece turns about its
// own origin before it is carried to its place.
glm::mat4 moved(glm::vec3 offset)
{
    return glm::translate(glm::mat4(1.0f), offset);
}

// Where the game attaches the hand pieces of a unit (at rest).
const glm::vec3 kPart1Offset = design::partOffsets[0];
// The first offset holds sword, bow, staff and hammer; this one holds shield, quiver, book and
// buckler.
const glm::vec3 kPart2Offset = design::partOffsets[1];

}  // namespace

// Runs in a fixed order: arguments, directories, then the data itself, and the previews last.
// Meshes and textures that the previews need stay in local variables until then, so the sheets
// show the same objects that were written to disk.
int main(int argc, char** argv)
{
    std::string dataDir = KELVO_DATA_DIR;
    std::string previewDir;
    // The icon is not game data: the package installs it for menus.
    std::string iconDir = KELVO_ICON_DIR;
    // The fonts of the Debian package fonts-dejavu-core.
    const std::string fontDir = "/usr/share/fonts/truetype/dejavu";
    // An option takes the following argument as its value and skips it; a plain argument replaces
    // the data directory, and the last one wins. With "out --preview shots" the data goes to out,
    // previews go to shots and the icon directory keeps its default.
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--preview" && i + 1 < argc)
            previewDir = argv[++i];
        else if (argument == "--icons" && i + 1 < argc)
            iconDir = argv[++i];
        else
            dataDir = argument;
    }
    // DevIL must be initialised before any of its other functions is used, so this comes ahead of
    // all picture work.
    ilInit();
    // The data directory comes first because makeDirectory cannot create a folder inside a missing
    // one.
    makeDirectory(dataDir);
    for (const char* folder : {"/base", "/Texture", "/Models"})
        makeDirectory(dataDir + folder);
    if (!previewDir.empty())
        makeDirectory(previewDir);

    // The constructor computes all heights once; saving, the report and the previews below all
    // read this one grid.
    Terrain terrain;
    terrain.save(dataDir);
    terrain.report();

    // 256 texels over one repeat of 4 world units: as fine as the overview and the start view show, and small
    // enough that both surface pictures stay in the processor's cache on software rendering.
    makeGrass(256).save(dataDir + "/Texture/Gras.bmp", 3);
    makeStone(256).save(dataDir + "/Texture/Stein.bmp", 3);

    // Unit pictures.
    const char* kindNames[] = {"melee", "ranged", "cleric", "brute", "ancient"};
    // The order matches kindNames, and the position is also the index into both texture arrays.
    // Later code relies on it with fixed numbers: 0 melee, 1 ranged, 2 cleric, 3 brute, 4 ancient.
    const UnitKind kinds[] = {UnitKind::melee, UnitKind::ranged, UnitKind::cleric, UnitKind::brute, UnitKind::ancient};
    // The one-pixel images are placeholders that the loop replaces.
    Image redTextures[5] = {Image(1, 1), Image(1, 1), Image(1, 1), Image(1, 1), Image(1, 1)};
    Image blueTextures[5] = {Image(1, 1), Image(1, 1), Image(1, 1), Image(1, 1), Image(1, 1)};
    for (int k = 0; k < 5; ++k) {
        redTextures[k] = makeUnitTexture(kinds[k], Team::red);
        blueTextures[k] = makeUnitTexture(kinds[k], Team::blue);
        // Gives names such as "melee red.png", with a space between kind and team.
        redTextures[k].save(dataDir + "/Texture/" + kindNames[k] + " red.png", 3);
        blueTextures[k].save(dataDir + "/Texture/" + kindNames[k] + " blue.png", 3);
    }
    Image unitSpecular = makeUnitSpecular();
    unitSpecular.save(dataDir + "/Texture/unit specular.png", 3);
    Image shardTexture = makeShardTexture();
    shardTexture.save(dataDir + "/Texture/shard.png", 3);
    makeShardSpecular().save(dataDir + "/Texture/shard specular.png", 3);

    // Unit models.
    std::printf("models:\n");
    Mesh melee = meleeBody();
    Mesh swordMesh = sword();
    Mesh shieldMesh = shield();
    Mesh ranged = rangedBody();
    Mesh bowMesh = bow();
    Mesh quiverMesh = quiver();
    Mesh arrowMesh = arrow();
    Mesh cleric = clericBody();
    Mesh staffMesh = staff();
    Mesh bookMesh = book();
    Mesh brute = bruteBody();
    Mesh hammerMesh = hammer();
    Mesh bucklerMesh = buckler();
    Mesh ancientMesh = ancient();
    Mesh shardMesh = shard();
    // The melee body is stored as "basic unit", unlike the other bodies, which carry their kind's
    // name.
    writeModel(melee, dataDir, "basic unit");
    writeModel(swordMesh, dataDir, "sword");
    writeModel(shieldMesh, dataDir, "shield");
    writeModel(ranged, dataDir, "ranged body");
    writeModel(bowMesh, dataDir, "bow");
    writeModel(quiverMesh, dataDir, "quiver");
    writeModel(arrowMesh, dataDir, "arrow");
    writeModel(cleric, dataDir, "cleric body");
    writeModel(staffMesh, dataDir, "staff");
    writeModel(bookMesh, dataDir, "book");
    writeModel(brute, dataDir, "brute body");
    writeModel(hammerMesh, dataDir, "hammer");
    writeModel(bucklerMesh, dataDir, "buckler");
    writeModel(ancientMesh, dataDir, "ancient");
    writeModel(shardMesh, dataDir, "shard");
    // The far models the asset file pairs with the unit bodies and hand pieces.
    const std::pair<const char*, Mesh (*)()> farModels[] = {
        {"basic unit far", meleeBodyFar},   {"sword far", swordFar},   {"shield far", shieldFar},
        {"ranged body far", rangedBodyFar}, {"bow far", bowFar},       {"quiver far", quiverFar},
        {"cleric body far", clericBodyFar}, {"staff far", staffFar},   {"book far", bookFar},
        {"brute body far", bruteBodyFar},   {"hammer far", hammerFar}, {"buckler far", bucklerFar}};
    // Far models are built, written and dropped one at a time, since no preview draws them. Arrow,
    // ancient and shard have no entry in the table.
    for (const auto& [name, make] : farModels)
        writeModel(make(), dataDir, name);

    // Scenery: the tree, the stone head and the red footsoldier (the melee pictures as bitmaps).
    Mesh treeMesh = tree();
    Mesh head = stoneHead();
    writeModel(treeMesh, dataDir, "tree");
    // The stone head is written under the name "suzanne", so the file name does not follow the
    // variable.
    writeModel(head, dataDir, "suzanne");
    Image treeTexture = makeTreeTexture();
    treeTexture.save(dataDir + "/Texture/baum.bmp", 3);
    makeTreeSpecular().save(dataDir + "/Texture/baum spec.bmp", 3);
    // The footsoldier's bitmaps are saved from the images already in memory, so a change to the
    // red melee texture or the shared specular map reaches them as well.
    redTextures[0].save(dataDir + "/Texture/footie red.bmp", 3);
    unitSpecular.save(dataDir + "/Texture/footie red spec.bmp", 3);

    // Cards, victory pictures and the screen layout's pictures.
    Font bold(fontDir + "/DejaVuSans-Bold.ttf");
    Font regular(fontDir + "/DejaVuSans.ttf");
    // Cards, victory pictures and layout pictures are saved with four channels to keep their
    // alpha, where the model textures use three. The cost index follows the same order as the unit
    // kinds: melee, ranged, cleric, brute.
    makeCard(CardKind::swordsman, design::cardCosts[0], "Swordsman", bold).save(dataDir + "/Texture/card melee.png", 4);
    makeCard(CardKind::archer, design::cardCosts[1], "Archer", bold).save(dataDir + "/Texture/card ranged.png", 4);
    makeCard(CardKind::cleric, design::cardCosts[2], "Cleric", bold).save(dataDir + "/Texture/card cleric.png", 4);
    makeCard(CardKind::brute, design::cardCosts[3], "Brute", bold).save(dataDir + "/Texture/card brute.png", 4);
    // The first argument selects the winner: true for red, false for blue.
    makeWinPicture(true, bold, regular).save(dataDir + "/Texture/Red Wins.png", 4);
    makeWinPicture(false, bold, regular).save(dataDir + "/Texture/Blue Wins.png", 4);
    makeBanner(bold).save(dataDir + "/Texture/ui banner.png", 4);
    makeFrame().save(dataDir + "/Texture/ui frame.png", 4);

    // The icon at the sizes menus ask for most.
    makeDirectory(iconDir);
    // Drawn once and then scaled, so that all four sizes show the same design.
    const Image icon = makeIcon();
    for (int size : {48, 64, 128, 256})
        icon.resized(size, size).save(iconDir + "/kelvoshard-" + std::to_string(size) + ".png", 4);

    std::printf("sounds:\n");
    // The folder has to exist before writeSounds puts its files there.
    makeDirectory(dataDir + "/" + kSoundFolder);
    writeSounds(dataDir + "/" + kSoundFolder);

    // An empty preview directory means that no preview was asked for, and the rendering is
    // skipped.
    if (!previewDir.empty()) {
        terrain.savePreview(previewDir + "/terrain.png");
        // Units as the game assembles them: melee kinds turn part 2, an archer's quiver rides displaced.
        glm::mat4 meleeShield =
            moved(kPart2Offset) * glm::rotate(glm::mat4(1.0f), design::meleeShieldAngle, glm::vec3(0, 1, 0));
        std::vector<ShowcaseItem> units;
        // Each round adds four assembled units and the ancient in one team's textures. The items
        // keep pointers into the texture arrays, so the arrays must outlive the renderSheet call.
        for (int team = 0; team < 2; ++team) {
            const Image* textures = team == 0 ? redTextures : blueTextures;
            units.push_back(
                {{{melee, glm::mat4(1.0f)}, {swordMesh, moved(kPart1Offset)}, {shieldMesh, meleeShield}}, &textures[0]});
            units.push_back({{{ranged, glm::mat4(1.0f)},
                              {bowMesh, moved(kPart1Offset)},
                              {quiverMesh, moved(kPart2Offset + design::quiverDisplacement)}},
                             &textures[1]});
            units.push_back(
                {{{cleric, glm::mat4(1.0f)}, {staffMesh, moved(kPart1Offset)}, {bookMesh, moved(kPart2Offset)}},
                 &textures[2]});
            // The buckler reuses the shield's matrix, so the brute's second piece is turned by the
            // same angle.
            units.push_back({{{brute, glm::mat4(1.0f)}, {hammerMesh, moved(kPart1Offset)}, {bucklerMesh, meleeShield}},
                             &textures[3]});
            units.push_back({{{ancientMesh, glm::mat4(1.0f)}}, &textures[4]});
        }
        units.push_back({{{shardMesh, glm::mat4(1.0f)}}, &shardTexture});
        // The arrow borrows the red archer's texture, and the stone head below borrows the red
        // melee one.
        units.push_back({{{arrowMesh, glm::mat4(1.0f)}}, &redTextures[1]});
        units.push_back({{{treeMesh, glm::mat4(1.0f)}}, &treeTexture});
        units.push_back({{{head, glm::mat4(1.0f)}}, &redTextures[0]});
        renderSheet(units, 6, 300, previewDir + "/units.png");

        std::vector<ShowcaseItem> props;
        // The place is a pair (x, z), so its y component goes into the world's z. The height comes
        // from the stored bytes, which puts the ancients on the same ground the units walk on.
        auto standing = [&terrain](glm::vec2 place) {
            return moved(glm::vec3(place.x, terrain.groundAt(place.x, place.y), place.y));
        };
        props.push_back({{{ancientMesh, standing(design::redAncientPlace)}}, &redTextures[4]});
        props.push_back({{{ancientMesh, standing(design::blueAncientPlace)}}, &blueTextures[4]});
        renderOverview(terrain, props, previewDir + "/overview.png");
    }

    std::printf("data written to %s, icons to %s\n", dataDir.c_str(), iconDir.c_str());
    return 0;
}
