# render/: GL resources, drawables and the renderer.
list(APPEND KELVO_SOURCES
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
  render/QuadMesh.cpp
  render/ModelLoader.cpp
  render/ModelPrefetch.cpp
  render/BaseGameObject.cpp
  render/GameObject.cpp
  render/CelShadedGameObject.cpp
  render/Renderer.cpp
)
