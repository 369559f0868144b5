/*
 * Takes a file's stamp through the error_code overloads, so a missing file gives the default stamp
 * instead of an exception.
 */
#include "base/FileStamp.h"

#include <system_error>

FileStamp FileStamp::of(const std::string& file)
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
