#pragma once

#include <string>

// Data files are named like "\base\unitconfig.txt": relative to the working directory, with "\" as separator.

// The working directory as the system reports it, without a trailing separator ("" when it cannot be read).
std::string workingDirectory();

// A path as written in code or data files, with every "\" turned into the platform's "/".
std::string nativePath(const std::string& path);

// The working directory followed by a relative data path, ready to open.
std::string dataPath(const std::string& relativePath);

// The file's own name: what follows the last "\" or "/" of path (all of it when there is none).
std::string fileNameOf(const std::string& path);
