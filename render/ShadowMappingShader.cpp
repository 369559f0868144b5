/*
 * Looks up the one uniform this shader declares here, its depth matrix.
 */
#include "render/ShadowMappingShader.h"

void ShadowMappingShader::getUniformLocations()
{
    depthMVPLocation = glGetUniformLocation(program, "depthMVP");
}
