#pragma once

#include <string>

// A fresh directory under /tmp, removed with its contents when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return root; }
    // Writes a file below the directory (creating folders on the way) and returns its full path.
    std::string write(const std::string& relative, const std::string& content) const;
    // Makes this directory the process's working directory until the object goes.
    void enter();

private:
    std::string root;
    std::string previous;
};
