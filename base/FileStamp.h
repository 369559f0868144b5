#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// Size and modification time: enough to see that a data file was rewritten between two reads.
struct FileStamp {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type written{};
    bool exists = false;

    bool operator==(const FileStamp& other) const
    {
        return exists == other.exists && size == other.size && written == other.written;
    }

    // The stamp of a file now; a file that cannot be looked at gives the default stamp (exists false).
    static FileStamp of(const std::string& file);
};
