# render/: GL resources, shaders, pictures, models, the camera and its frustum, and the drawables.
kelvo_layer(render
  SOURCES
    render/Plane.cpp
    render/Frustum.cpp
    render/Camera.cpp
    render/ShaderStage.cpp
    render/BaseShaderprogram.cpp
    render/Shaderprogram.cpp
    render/ShadowMappingShader.cpp
    render/BackfaceCelShader.cpp
    render/HeightMapShaderprogram.cpp
    render/HeightMapTesselationShader.cpp
    render/ProgramBuilder.cpp
    render/HiddenContext.cpp
    render/BmpHeader.cpp
    render/BmpRewrite.cpp
    render/PictureFile.cpp
    render/DevilImage.cpp
    render/Texture.cpp
    render/SolidTexture.cpp
    render/VertexBuffer.cpp
    render/Model.cpp
    render/FarModelChoice.cpp
    render/QuadMesh.cpp
    render/ModelHeaderCheck.cpp
    render/ImportBudget.cpp
    render/ModelLoader.cpp
    render/ModelPrefetch.cpp
    render/TexturePixels.cpp
    render/PicturePrefetch.cpp
    render/BaseGameObject.cpp
    render/GameObject.cpp
    render/CelShadedGameObject.cpp
  LINKS kelvo_base glfw GLEW::GLEW OpenGL::GL glm::glm ${IL_LIBRARIES} assimp::assimp
)
target_include_directories(kelvo_render PUBLIC ${IL_INCLUDE_DIR})
