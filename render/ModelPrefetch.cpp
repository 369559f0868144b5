#include "render/ModelPrefetch.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <malloc.h>
#include <mutex>
#include <thread>
#include <utility>

#include "app/DataPath.h"

namespace {

// Size and modification time: enough to see that a data file was rewritten between the import and its use.
struct FileStamp {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type written{};
    bool exists = false;

    bool operator==(const FileStamp& other) const
    {
        return exists == other.exists && size == other.size && written == other.written;
    }
};

FileStamp stampOf(const std::string& file)
{
    FileStamp stamp;
    std::error_code error;
    stamp.size = std::filesystem::file_size(file, error);
    if (error)
        return FileStamp();
    stamp.written = std::filesystem::last_write_time(file, error);
    stamp.exists = !error;
    return stamp;
}

struct Slot {
    std::string file;
    // How many loads will still ask for this file.
    int wanted = 0;
    bool done = false;
    bool readable = false;
    FileStamp stamp;
    ModelTriangles triangles;
};

// The one prefetch of the process; its worker is stopped and joined when the program ends.
struct Prefetch {
    std::mutex lock;
    std::condition_variable imported;
    std::vector<Slot> slots;
    std::atomic<bool> stopping{false};
    std::thread worker;

    ~Prefetch() { stopWorker(); }

    void stopWorker()
    {
        stopping = true;
        if (worker.joinable())
            worker.join();
        std::lock_guard<std::mutex> guard(lock);
        slots.clear();
        stopping = false;
    }

    void run()
    {
        for (std::size_t i = 0;; ++i) {
            std::string file;
            {
                std::lock_guard<std::mutex> guard(lock);
                if (i >= slots.size())
                    break;
                file = slots[i].file;
            }
            if (stopping)
                return;
            // Stamped before the read, so a change during the read shows up as a changed stamp.
            const FileStamp stamp = stampOf(file);
            ModelTriangles triangles;
            const bool readable = importModelFile(file, triangles);
            {
                std::lock_guard<std::mutex> guard(lock);
                slots[i].stamp = stamp;
                slots[i].readable = readable;
                slots[i].triangles = std::move(triangles);
                slots[i].done = true;
            }
            imported.notify_all();
        }
        // The import's large read buffers were freed in this thread's own arena, which keeps them: give them back
        // before the scene's own loading grows the process.
        malloc_trim(0);
    }
};

Prefetch& prefetch()
{
    static Prefetch instance;
    return instance;
}

}  // namespace

void ModelPrefetch::start(const std::vector<std::string>& paths)
{
    Prefetch& state = prefetch();
    state.stopWorker();
    {
        std::lock_guard<std::mutex> guard(state.lock);
        for (const std::string& path : paths) {
            const std::string file = nativePath(path);
            bool known = false;
            for (Slot& slot : state.slots) {
                if (slot.file == file) {
                    ++slot.wanted;
                    known = true;
                    break;
                }
            }
            if (!known) {
                Slot slot;
                slot.file = file;
                slot.wanted = 1;
                state.slots.push_back(std::move(slot));
            }
        }
        if (state.slots.empty())
            return;
    }
    state.worker = std::thread([&state] { state.run(); });
}

bool ModelPrefetch::take(const std::string& path, bool& readable, ModelTriangles& triangles)
{
    Prefetch& state = prefetch();
    const std::string file = nativePath(path);
    std::unique_lock<std::mutex> guard(state.lock);
    std::size_t index = 0;
    while (index < state.slots.size() && state.slots[index].file != file)
        ++index;
    if (index == state.slots.size() || state.slots[index].wanted == 0)
        return false;
    state.imported.wait(guard, [&state, index] { return state.slots[index].done; });
    Slot& slot = state.slots[index];
    --slot.wanted;
    if (!(slot.stamp == stampOf(file))) {
        slot.wanted = 0;
        slot.triangles = ModelTriangles();
        return false;
    }
    readable = slot.readable;
    // The last load of the file takes the triangles themselves; earlier ones a copy.
    if (slot.wanted == 0)
        triangles = std::move(slot.triangles);
    else
        triangles = slot.triangles;
    return true;
}

void ModelPrefetch::stop()
{
    prefetch().stopWorker();
}
