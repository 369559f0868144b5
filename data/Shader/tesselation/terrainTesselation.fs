#version 330 core

// Grass on flat ground, stone on steep slopes and the highest peaks; sunlit, with soft shadows.
struct SunLight {
    vec3 vColor;
    float fAmbientIntensity;
    vec3 position;
};

uniform sampler2D gSampler0;
uniform sampler2D gSampler1;
uniform sampler2D gSampler2;
uniform sampler2DShadow shadowMap;
uniform SunLight sunLight;

in vec3 worldPosition;
in vec3 worldNormal;
in vec4 shadowCoord;
in float groundLevel;

out vec4 color;

// World units per repeat of a surface picture.
const float tileSize = 4.0;
// Only models cast shadows, so a small bias keeps their contact shadows without acne.
const float shadowBias = 0.0005;

// Four filtered taps around the point: soft edges from a 2048 map spread over 200 units.
float sunVisibility(vec3 coord)
{
    if (any(lessThan(coord, vec3(0.0))) || any(greaterThan(coord, vec3(1.0))))
        return 1.0;
    vec2 texel = 1.0 / vec2(textureSize(shadowMap, 0));
    float reference = coord.z - shadowBias;
    float sum = texture(shadowMap, vec3(coord.xy + vec2(-0.75, -0.75) * texel, reference));
    sum += texture(shadowMap, vec3(coord.xy + vec2(0.75, -0.75) * texel, reference));
    sum += texture(shadowMap, vec3(coord.xy + vec2(-0.75, 0.75) * texel, reference));
    sum += texture(shadowMap, vec3(coord.xy + vec2(0.75, 0.75) * texel, reference));
    return sum * 0.25;
}

void main()
{
    vec3 normal = normalize(worldNormal);
    vec2 uv = worldPosition.xz / tileSize;

    vec3 stone = texture(gSampler0, uv).rgb;
    vec3 lowGrass = texture(gSampler1, uv).rgb;
    vec3 highGrass = texture(gSampler2, uv * 0.5).rgb;
    vec3 grass = mix(lowGrass, highGrass, smoothstep(0.3, 0.7, groundLevel));

    // 0 on flat ground; 0.13 at 30 degrees, 0.29 at 45 degrees.
    float slope = 1.0 - normal.y;
    float rock = max(smoothstep(0.12, 0.3, slope), smoothstep(0.85, 0.98, groundLevel));
    vec3 surface = mix(grass, stone, rock);

    // The sun is far away: its light comes from its position towards the origin.
    float sun = max(dot(normal, normalize(sunLight.position)), 0.0);
    // Ground turned away from the sun is unlit anyway; it needs no shadow lookups.
    float visible = sun > 0.0 ? sunVisibility(shadowCoord.xyz / shadowCoord.w) : 1.0;
    color = vec4(surface * sunLight.vColor * (sunLight.fAmbientIntensity + sun * visible), 1.0);
}
