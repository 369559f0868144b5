/*
 * Keeps the outline uniforms' locations from the linked program; a name that is not active gives
 * -1.
 */
#include "render/BackfaceCelShader.h"

void BackfaceCelShader::getUniformLocations()
{
    mvpLocation = glGetUniformLocation(program, "MVP");
    backFaceColorLocation = glGetUniformLocation(program, "backFaceColor");
    offsetSizeBackfaceLocation = glGetUniformLocation(program, "offsetSizeBackface");
}
