list(APPEND KELVO_SOURCES
  render/ShaderStage.cpp
  render/BaseShaderprogram.cpp
  render/Shaderprogram.cpp
  render/ShadowMappingShader.cpp
  render/BackfaceCelShader.cpp
  render/HeightMapShaderprogram.cpp
  render/HeightMapTesselationShader.cpp
  render/Texture.cpp
  render/VertexBuffer.cpp
  render/Model.cpp
  render/QuadMesh.cpp
  render/ModelLoader.cpp
)
list(APPEND KELVO_GTESTS
  tests/test_render_shaders.cpp
  tests/test_render_textures.cpp
  tests/test_render_models.cpp
  tests/test_render_meshes.cpp
)
