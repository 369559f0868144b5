#pragma once

#include <string>
#include <vector>

#include "net/NetMessage.h"

// What a handshake compares: the program's version and a hash of each data file the rules read (the unit file, the
// asset file, which gives the card pictures, and the height picture), by the file's own name.
namespace net {

// This build's version, as both sides must have it.
std::string programVersion();
// What differs between a Hello and this side's protocol, program and files, as one line for both sides ("the
// program (0.1.0 here, 0.2.0 there), unitconfig.txt differs"); "" when nothing does.
std::string handshakeDifferences(const NetMessage& hello, const std::string& program,
                                 const std::vector<NetMessage::File>& files);
// The files under directory (a data path, as workingDirectory() gives), each with a 64-bit FNV-1a hash of its bytes;
// a missing file hashes as empty, so that a missing file on one side differs from a present one on the other.
std::vector<NetMessage::File> matchFiles(const std::string& directory);

}  // namespace net
