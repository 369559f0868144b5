#pragma once

#include <cstdint>
#include <string>

// Where a match server's player keeps the token that brings it back to its seat: one file per server address, port and
// room in the user's state folder (base/StateFolder.h), so that the same command line started again finds it.
namespace net {

// The token file's path, "" when there is no state folder.
std::string tokenFile(const std::string& address, std::uint16_t port, const std::string& room);
// The token in path, 0 when there is none.
std::uint64_t readToken(const std::string& path);
// Keeps token in path; a failure only means the player cannot come back.
void writeToken(const std::string& path, std::uint64_t token);

}  // namespace net
