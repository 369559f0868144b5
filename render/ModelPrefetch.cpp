#include "render/ModelPrefetch.h"

#include <malloc.h>

#include "base/FilePrefetch.h"

namespace {

// The one model prefetch of the process; its worker is stopped and joined when the program ends.
FilePrefetch<ModelTriangles>& prefetch()
{
    static FilePrefetch<ModelTriangles> instance;
    return instance;
}

}  // namespace

void ModelPrefetch::start(const std::vector<std::string>& paths)
{
    // The import's large read buffers were freed in the worker's own arena, which keeps them: they are given back
    // before the scene's own loading grows the process.
    prefetch().start(paths, importModelFile, nullptr, [] { malloc_trim(0); });
}

bool ModelPrefetch::take(const std::string& path, bool& readable, ModelTriangles& triangles)
{
    return prefetch().take(path, readable, triangles);
}

void ModelPrefetch::finish()
{
    prefetch().finish();
}

void ModelPrefetch::stop()
{
    prefetch().stop();
}
