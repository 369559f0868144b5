#version 330 core

// Grass on flat ground, stone on steep slopes and the highest peaks; sunlit, with soft shadows.
// The blend and the sunlight come per vertex, so a pixel costs two surface samples and one shadow lookup.
struct SunLight {
    vec3 vColor;
    float fAmbientIntensity;
    vec3 position;
};

uniform sampler2D gSampler0;
uniform sampler2D gSampler1;
uniform sampler2DShadow shadowMap;
uniform SunLight sunLight;

in vec2 surfaceUV;
in vec4 shadowCoord;
// x: how much stone shows (0 grass, 1 stone); y: the sun's light on the ground, 0 where it faces away.
in vec2 surfaceLight;

out vec4 color;

// Only models cast shadows, so a small bias keeps their contact shadows without acne.
const float shadowBias = 0.0005;

// One comparison lookup: the linear filter of the shadow map blends the four nearest texels, which softens the
// edges; outside the light's box nothing is shadowed.
float sunVisibility(vec3 coord)
{
    if (any(lessThan(coord, vec3(0.0))) || any(greaterThan(coord, vec3(1.0))))
        return 1.0;
    return texture(shadowMap, vec3(coord.xy, coord.z - shadowBias));
}

void main()
{
    vec3 stone = texture(gSampler0, surfaceUV).rgb;
    vec3 grass = texture(gSampler1, surfaceUV).rgb;
    // The blend comes from the vertices; steepening it again per pixel keeps the edges of the rock crisp.
    vec3 surface = mix(grass, stone, smoothstep(0.15, 0.85, surfaceLight.x));
    float visible = sunVisibility(shadowCoord.xyz / shadowCoord.w);
    color = vec4(surface * sunLight.vColor * (sunLight.fAmbientIntensity + surfaceLight.y * visible), 1.0);
}
