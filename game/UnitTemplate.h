#pragma once

#include <string>
#include <vector>

class BackfaceCelShader;
class Model;
class RandomSource;
class Shaderprogram;
class Texture;
class unit;

// One unit kind from the unit configuration file; every unit of the kind copies its statistics when spawned.
class UnitTemplate {
public:
    std::string name;
    int hitPoints = 0;
    float acceleration = 0.0f;
    int power = 0;
    float range = 0.0f;
    float cooldown = 0.0f;
    int projectileTag = 0;
    int mass = 0;
    float radius = 0.0f;
    // Body, hand parts and projectile model; shared by all units of the kind and their drawables.
    std::vector<Model*>* parts = nullptr;
    Texture* redTexture = nullptr;
    Texture* blueTexture = nullptr;
    Texture* redSpecular = nullptr;
    Texture* blueSpecular = nullptr;
    Shaderprogram* shader = nullptr;
    BackfaceCelShader* outlineShader = nullptr;

    // A new unit of this kind at a random whole-number place in the team's spawn area (team 1 red, any other blue),
    // from two draws of random.
    unit* spawn(int team, RandomSource& random) const;
    // The same with the C library's rand.
    unit* spawn(int team) const;
};
