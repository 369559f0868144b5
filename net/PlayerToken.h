#pragma once

#include <cstdint>
#include <string>

// The token that brings a match server's player back to its seat, kept in the user's state folder (base/StateFolder.h)
// in a file named by the server's address, port and room, so that the same command line started again finds it.
//
// A player holds its file locked (flock) for as long as it runs. A second player of the same user for the same server
// and room (two windows, a window and a bot) finds the file taken and claims the next one ("...-2" up to "...-8"), so
// it never sends the other's token, which would take the other's seat. The lock goes with the process however it ends,
// so a player killed and started again claims the first free file: its own, while the others still run.
class PlayerToken {
public:
    // The most files for one server, port and room: players of one user playing there at once.
    static constexpr int mostFiles = 8;

    // Claims the first free file for address, port and room and reads its token. With no state folder, or every file
    // taken, the claim holds no file: token() is 0 and keep() does nothing.
    static PlayerToken claim(const std::string& address, std::uint16_t port, const std::string& room);

    PlayerToken() = default;
    PlayerToken(PlayerToken&& other) noexcept;
    PlayerToken& operator=(PlayerToken&& other) noexcept;
    PlayerToken(const PlayerToken&) = delete;
    PlayerToken& operator=(const PlayerToken&) = delete;
    // Lets go of the file (it stays, with its token, for the next run).
    ~PlayerToken();

    // The token the file held when claimed, 0 for none.
    std::uint64_t token() const { return readToken; }
    // The file claimed, "" for none.
    const std::string& path() const { return filePath; }
    // Keeps token in the file; a failure only means the player cannot come back.
    void keep(std::uint64_t token);
    // The session is over: the file no longer brings anyone back.
    void forget();

private:
    void release();

    int descriptor = -1;
    std::string filePath;
    std::uint64_t readToken = 0;
};
