/*
 * Compiles each listed source into its own stage object, attaches the stages to the given program
 * and links it, then disposes of them unless the caller keeps them.
 */
#include "render/ProgramBuilder.h"

#include "render/BaseShaderprogram.h"
#include "render/ShaderStage.h"

namespace {

// Position of a stage in the GL pipeline; attaching follows it.
int pipelinePosition(GLenum type)
{
    switch (type) {
    case GL_VERTEX_SHADER:
        return 0;
    case GL_TESS_CONTROL_SHADER:
        return 1;
    case GL_TESS_EVALUATION_SHADER:
        return 2;
    default:
        // Every other type, fragment included, sorts last.
        return 3;
    }
}

}  // namespace

void buildProgram(BaseShaderprogram* program, const std::vector<ShaderSource>& sources, StageObjects stageObjects)
{
    // stages[i] belongs to sources[i]; the attach loop relies on this pairing.
    std::vector<ShaderStage*> stages;
    for (const ShaderSource& source : sources) {
        ShaderStage* stage = new ShaderStage();
        stage->load(source.path, source.type);
        stages.push_back(stage);
    }
    program->create();
    // One pass per position keeps list order within a type: fragment, vertex attaches index 1,
    // then 0.
    for (int position = 0; position <= 3; ++position)
        for (size_t i = 0; i < sources.size(); ++i)
            if (pipelinePosition(sources[i].type) == position)
                program->attachShader(stages[i]);
    program->link();
    program->getUniformLocations();
    if (stageObjects == StageObjects::Kept)
        return;
    for (ShaderStage* stage : stages) {
        // GL only flags a shader that is still attached, freeing it once detached.
        glDeleteShader(stage->id);
        delete stage;
    }
}
