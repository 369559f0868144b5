#pragma once

#include <string>
#include <vector>

#include "net/NetMessage.h"

// What a handshake compares: the program's version and a hash of each data file the rules read (the unit file, the
// asset file, which gives the card pictures, and the height picture), by the file's own name.
namespace net {

// This build's version, as both sides must have it.
std::string programVersion();
// The files under directory (a data path, as workingDirectory() gives), each with a 64-bit FNV-1a hash of its bytes;
// a missing file hashes as empty, so that a missing file on one side differs from a present one on the other.
std::vector<NetMessage::File> matchFiles(const std::string& directory);

}  // namespace net
