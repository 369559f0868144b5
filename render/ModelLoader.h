#pragma once

#include <string>

class Model;

// Reads every mesh of a model file into one Model; meshes of 3 faces or fewer are skipped.
// A file that cannot be read prints "Couldn't load model " (no line break) and gives an empty Model.
Model* loadModel(std::string path);
