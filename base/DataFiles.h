#pragma once

// Every data file the game opens by a fixed name, as a data path (see base/DataPath.h). The configuration files name
// further pictures, models and shaders of their own.
namespace DataFiles {

inline constexpr const char* unitConfig = "\\base\\unitconfig.txt";
inline constexpr const char* assetConfig = "\\base\\assetconfig.txt";
inline constexpr const char* layout = "\\base\\Interface\\firsttry.txt";
// The height grid the units walk on, and the mesh drawn from the same picture.
inline constexpr const char* heightmap = "\\base\\Heightmap.bmp";
// The heights of the tessellated terrain.
inline constexpr const char* terrainHeights = "\\base\\test.png";
// The one path opened relative to the working directory without a leading separator.
inline constexpr const char* font = "base\\fonts\\arial.ttf";

inline constexpr const char* redWinsPicture = "\\Texture\\Red Wins.png";
inline constexpr const char* blueWinsPicture = "\\Texture\\Blue Wins.png";
inline constexpr const char* stonePicture = "\\Texture\\Stein.bmp";
inline constexpr const char* grassPicture = "\\Texture\\Gras.bmp";
inline constexpr const char* treePicture = "\\Texture\\baum.bmp";
inline constexpr const char* treeSpecular = "\\Texture\\baum spec.bmp";
inline constexpr const char* footiePicture = "\\Texture\\footie red.bmp";
inline constexpr const char* footieSpecular = "\\Texture\\footie red spec.bmp";

inline constexpr const char* treeModel = "\\Models\\tree.obj";
inline constexpr const char* suzanneModel = "\\Models\\suzanne.obj";
inline constexpr const char* bodyModel = "\\Models\\basic unit.obj";
inline constexpr const char* swordModel = "\\Models\\sword.obj";
inline constexpr const char* shieldModel = "\\Models\\shield.obj";

inline constexpr const char* textFragmentShader = "\\Shader\\text.fs";
inline constexpr const char* textVertexShader = "\\Shader\\text.vs";
// Read only once H first shows the health bars.
inline constexpr const char* healthBarFragmentShader = "\\Shader\\healthbar.fs";
inline constexpr const char* healthBarVertexShader = "\\Shader\\healthbar.vs";
inline constexpr const char* litFragmentShader = "\\Shader\\dirlight.fragmentshader";
inline constexpr const char* litVertexShader = "\\Shader\\dirlight.vertexshader";
inline constexpr const char* outlineFragmentShader = "\\Shader\\cellShading.fragmentshader";
inline constexpr const char* outlineVertexShader = "\\Shader\\cellShading.vertexshader";
inline constexpr const char* heightmapFragmentShader = "\\Shader\\Heightmap.fragmentshader";
inline constexpr const char* heightmapVertexShader = "\\Shader\\Heightmap.vertexshader";
inline constexpr const char* tessellationVertexShader = "\\Shader\\tesselation\\terrainTesselation.vs";
inline constexpr const char* tessellationControlShader = "\\Shader\\tesselation\\terrainTesselation.tcs";
inline constexpr const char* tessellationEvaluationShader = "\\Shader\\tesselation\\terrainTesselation.tes";
inline constexpr const char* tessellationFragmentShader = "\\Shader\\tesselation\\terrainTesselation.fs";
inline constexpr const char* shadowFragmentShader = "\\Shader\\ShadowMapping.fragmentshader";
inline constexpr const char* shadowVertexShader = "\\Shader\\ShadowMapping.vertexshader";

// The files above that hold pictures, models, shader sources or the font, for checking a data tree.
inline constexpr const char* const fixedAssets[] = {
    heightmap,
    terrainHeights,
    font,
    redWinsPicture,
    blueWinsPicture,
    stonePicture,
    grassPicture,
    treePicture,
    treeSpecular,
    footiePicture,
    footieSpecular,
    treeModel,
    suzanneModel,
    bodyModel,
    swordModel,
    shieldModel,
    textFragmentShader,
    textVertexShader,
    litFragmentShader,
    litVertexShader,
    outlineFragmentShader,
    outlineVertexShader,
    heightmapFragmentShader,
    heightmapVertexShader,
    tessellationVertexShader,
    tessellationControlShader,
    tessellationEvaluationShader,
    tessellationFragmentShader,
    shadowFragmentShader,
    shadowVertexShader,
};

}  // namespace DataFiles
