#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/DataPath.h"
#include "base/FileStamp.h"

// Reads data files on a worker thread ahead of their loading step, so that work which needs no GL context overlaps
// the creation of the window and its context. What a later load takes from here is what reading the file at that
// moment would give: an entry whose file changed size or modification time since the worker read it is dropped and
// the caller reads the file itself. Prepared is what one read makes of a file; the read also says yes or no (for
// example, whether the file could be read at all).
template <typename Prepared> class FilePrefetch {
public:
    // Reads one file (a native path) into prepared; its answer is handed on by take.
    using Reader = std::function<bool(const std::string& file, Prepared& prepared)>;
    // Runs on the worker before its first read and after its last one.
    using Hook = std::function<void()>;

    ~FilePrefetch() { stop(); }

    // Starts reading the files in order (a path may repeat; each use of it may be taken once). A prefetch still
    // running is stopped and forgotten first. No worker starts for an empty list.
    void start(const std::vector<std::string>& paths, Reader read, Hook before = Hook(), Hook after = Hook())
    {
        stop();
        {
            std::lock_guard<std::mutex> guard(lock);
            for (const std::string& path : paths)
                queue(nativePath(path));
            if (slots.empty())
                return;
        }
        worker = std::thread([this, read, before, after] { run(read, before, after); });
    }

    // For a file of the running prefetch: waits for its read, gives the read's answer and what it made, and true.
    // False, with nothing changed, for a file that was not queued, was already taken as often as it was queued, or
    // has changed since.
    bool take(const std::string& path, bool& answer, Prepared& prepared)
    {
        const std::string file = nativePath(path);
        std::unique_lock<std::mutex> guard(lock);
        std::size_t index = 0;
        while (index < slots.size() && slots[index].file != file)
            ++index;
        if (index == slots.size() || slots[index].wanted == 0)
            return false;
        progress.wait(guard, [this, index] { return slots[index].done || finished; });
        Slot& slot = slots[index];
        if (!slot.done)
            return false;
        --slot.wanted;
        if (!(slot.stamp == FileStamp::of(file))) {
            slot.wanted = 0;
            slot.prepared = Prepared();
            return false;
        }
        answer = slot.answer;
        // The last use of the file takes the prepared data itself; earlier ones a copy.
        if (slot.wanted == 0)
            prepared = std::move(slot.prepared);
        else
            prepared = slot.prepared;
        return true;
    }

    // Once the worker has read every file: what a read that said yes prepared, and true. False, with nothing changed,
    // where take gives false or the read said no. For workers whose files must not be read by anyone else meanwhile.
    bool takeWhenFinished(const std::string& path, Prepared& prepared)
    {
        finish();
        bool answer = false;
        Prepared taken{};
        if (!take(path, answer, taken) || !answer)
            return false;
        prepared = std::move(taken);
        return true;
    }

    // Waits until the worker has read every file (or was stopped); what it prepared stays to be taken.
    void finish()
    {
        std::unique_lock<std::mutex> guard(lock);
        progress.wait(guard, [this] { return finished || !worker.joinable(); });
    }

    // Stops the worker after the file in hand and forgets every prepared file.
    void stop()
    {
        stopping = true;
        if (worker.joinable())
            worker.join();
        std::lock_guard<std::mutex> guard(lock);
        slots.clear();
        finished = false;
        stopping = false;
    }

private:
    struct Slot {
        std::string file;
        // How many loads will still ask for this file.
        int wanted = 0;
        bool done = false;
        bool answer = false;
        FileStamp stamp;
        Prepared prepared{};
    };

    std::mutex lock;
    std::condition_variable progress;
    std::vector<Slot> slots;
    // The worker has left its loop, whether every file was read or it was stopped.
    bool finished = false;
    std::atomic<bool> stopping{false};
    std::thread worker;

    void queue(const std::string& file)
    {
        for (Slot& slot : slots) {
            if (slot.file == file) {
                ++slot.wanted;
                return;
            }
        }
        Slot slot;
        slot.file = file;
        slot.wanted = 1;
        slots.push_back(std::move(slot));
    }

    void run(const Reader& readFile, const Hook& before, const Hook& after)
    {
        if (before)
            before();
        for (std::size_t i = 0; !stopping; ++i) {
            std::string file;
            {
                std::lock_guard<std::mutex> guard(lock);
                if (i >= slots.size())
                    break;
                file = slots[i].file;
            }
            // Stamped before the read, so a change during the read shows up as a changed stamp.
            const FileStamp stamp = FileStamp::of(file);
            Prepared prepared{};
            const bool answer = readFile(file, prepared);
            {
                std::lock_guard<std::mutex> guard(lock);
                slots[i].stamp = stamp;
                slots[i].answer = answer;
                slots[i].prepared = std::move(prepared);
                slots[i].done = true;
            }
            progress.notify_all();
        }
        if (after)
            after();
        {
            std::lock_guard<std::mutex> guard(lock);
            finished = true;
        }
        progress.notify_all();
    }
};
