// The token file of a match server's player: kept between runs, never shared by two players of one user running at
// once, and a player that comes back (its lock gone with its process) claims its own file again.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net/PlayerToken.h"
#include "tests/support/TempDir.h"

namespace {

class PlayerTokenTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("XDG_STATE_HOME", state.path().c_str(), 1); }
    void TearDown() override { unsetenv("XDG_STATE_HOME"); }

    std::string folder() const { return state.path() + "/kelvoshard/"; }

    TempDir state;
};

TEST_F(PlayerTokenTest, ATokenKeptIsReadByTheNextRunAndForgottenWhenTheSessionEnds)
{
    {
        PlayerToken first = PlayerToken::claim("127.0.0.1", 7750, "arena");
        EXPECT_EQ(folder() + "token-127.0.0.1-7750-arena", first.path());
        EXPECT_EQ(0u, first.token());
        first.keep(18446744073709551615ull);
    }
    {
        PlayerToken again = PlayerToken::claim("127.0.0.1", 7750, "arena");
        EXPECT_EQ(18446744073709551615ull, again.token());
        again.forget();
    }
    EXPECT_EQ(0u, PlayerToken::claim("127.0.0.1", 7750, "arena").token());
    // Another port or room is another file.
    PlayerToken other = PlayerToken::claim("127.0.0.1", 7751, "arena");
    EXPECT_EQ(folder() + "token-127.0.0.1-7751-arena", other.path());
}

TEST_F(PlayerTokenTest, TwoPlayersAtOnceHoldTwoFilesAndOneComingBackGetsItsOwn)
{
    PlayerToken red = PlayerToken::claim("127.0.0.1", 7750, "");
    red.keep(11);
    PlayerToken blue = PlayerToken::claim("127.0.0.1", 7750, "");
    // Blue never sees red's token, which would take red's seat.
    EXPECT_EQ(0u, blue.token());
    EXPECT_EQ(folder() + "token-127.0.0.1-7750--2", blue.path());
    blue.keep(22);

    // Blue's process ends (its lock with it) and the same command line runs again: it claims its own file back.
    blue = PlayerToken();
    PlayerToken blueAgain = PlayerToken::claim("127.0.0.1", 7750, "");
    EXPECT_EQ(22u, blueAgain.token());
    // Red likewise, while blue plays.
    red = PlayerToken();
    EXPECT_EQ(11u, PlayerToken::claim("127.0.0.1", 7750, "").token());
}

TEST_F(PlayerTokenTest, OddRoomsFullFoldersAndBrokenFilesGiveNoTokenAndNoCrash)
{
    // A room name names a file, never a path.
    PlayerToken odd = PlayerToken::claim("127.0.0.1", 7750, "../up/and/away");
    EXPECT_EQ(folder() + "token-127.0.0.1-7750-.._up_and_away", odd.path());

    // Every file taken: the ninth player has none, and keeping does nothing.
    std::vector<PlayerToken> held;
    for (int k = 0; k < PlayerToken::mostFiles; ++k)
        held.push_back(PlayerToken::claim("127.0.0.1", 7750, "full"));
    PlayerToken ninth = PlayerToken::claim("127.0.0.1", 7750, "full");
    EXPECT_EQ("", ninth.path());
    EXPECT_EQ(0u, ninth.token());
    ninth.keep(5);
    held.clear();

    // What is in the file is only a token when it is one number.
    const struct {
        const char* bytes;
        std::uint64_t token;
    } files[] = {{"42\n", 42}, {"42", 42}, {"", 0}, {"x42\n", 0}, {"42 and more\n", 0}, {"99999999999999999999999\n", 0}};
    for (const auto& file : files) {
        std::ofstream(folder() + "token-127.0.0.1-7750-read", std::ios::trunc) << file.bytes;
        EXPECT_EQ(file.token, PlayerToken::claim("127.0.0.1", 7750, "read").token()) << '"' << file.bytes << '"';
    }
}

TEST(PlayerTokenWithoutState, NoStateFolderMeansNoFile)
{
    // A state home that cannot be made (below a file) leaves the player without a token, not without a game.
    TempDir scratch;
    const std::string file = scratch.write("plain", "x");
    setenv("XDG_STATE_HOME", file.c_str(), 1);
    PlayerToken token = PlayerToken::claim("127.0.0.1", 7750, "");
    EXPECT_EQ("", token.path());
    EXPECT_EQ(0u, token.token());
    token.keep(3);
    unsetenv("XDG_STATE_HOME");
}

}  // namespace
