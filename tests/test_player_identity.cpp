// A player's identity: what it signs verifies with its own public key only and for the one handshake it was made
// for; names are printable UTF-8 kept byte for byte; the file is the user's alone, survives a reload, is replaced
// whole, and a damaged one is refused in one line that names it and shows no secret.
#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net/NetProtocol.h"
#include "net/PlayerIdentity.h"
#include "tests/support/TempDir.h"

namespace {

using Bytes = PlayerIdentity::Bytes;

Bytes bytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

template <typename Array>
Bytes bytesOf(const Array& array)
{
    return Bytes(array.begin(), array.end());
}

PlayerIdentity made(const std::string& name)
{
    std::string why;
    std::optional<PlayerIdentity> identity = PlayerIdentity::generate(name, why);
    if (!identity)
        ADD_FAILURE() << why;
    return identity ? std::move(*identity) : std::move(*PlayerIdentity::generate("x", why));
}

// The names in folder, in no order.
std::vector<std::string> entries(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return names;
    for (dirent* entry = readdir(dir); entry != nullptr; entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    return names;
}

unsigned modeOf(const std::string& path)
{
    struct stat status = {};
    stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

std::string fileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

TEST(PlayerIdentitySigning, ASignatureVerifiesWithItsKeyForItsHandshakeOnly)
{
    const PlayerIdentity player = made("red");
    const PlayerIdentity thief = made("red");
    const PlayerIdentity::Challenge challenge = PlayerIdentity::newChallenge();
    const Bytes message = PlayerIdentity::handshakeMessage(challenge, "play.example.org", 7750, "arena",
                                                           net::protocolVersion);
    const Bytes signature = bytesOf(player.sign(message));
    const Bytes key = bytesOf(player.publicKey());
    EXPECT_TRUE(PlayerIdentity::verify(key, message, signature));

    // Another secret under the stolen public key.
    EXPECT_FALSE(PlayerIdentity::verify(key, message, bytesOf(thief.sign(message))));
    // The signature replayed for any other handshake: another challenge, server, port, room or version.
    PlayerIdentity::Challenge other = challenge;
    other[31] ^= 1;
    const std::vector<Bytes> others = {
        PlayerIdentity::handshakeMessage(other, "play.example.org", 7750, "arena", net::protocolVersion),
        PlayerIdentity::handshakeMessage(challenge, "evil.example.org", 7750, "arena", net::protocolVersion),
        PlayerIdentity::handshakeMessage(challenge, "play.example.org", 7751, "arena", net::protocolVersion),
        PlayerIdentity::handshakeMessage(challenge, "play.example.org", 7750, "", net::protocolVersion),
        PlayerIdentity::handshakeMessage(challenge, "play.example.org", 7750, "arena", net::protocolVersion + 1),
    };
    for (std::size_t k = 0; k < others.size(); ++k)
        EXPECT_FALSE(PlayerIdentity::verify(key, others[k], signature)) << "other handshake " << k;

    // Keys and signatures of the wrong size, and a changed bit, are refused.
    Bytes flipped = signature;
    flipped[10] ^= 0x40;
    const struct {
        const char* what;
        Bytes key;
        Bytes signature;
    } broken[] = {
        {"no key", Bytes(), signature},
        {"a key cut short", Bytes(key.begin(), key.end() - 1), signature},
        {"a key too long", [&] { Bytes longer = key; longer.push_back(0); return longer; }(), signature},
        {"no signature", key, Bytes()},
        {"a signature cut short", key, Bytes(signature.begin(), signature.end() - 1)},
        {"a signature too long", key, [&] { Bytes longer = signature; longer.push_back(0); return longer; }()},
        {"a changed bit", key, flipped},
        {"a signature of zeros", key, Bytes(PlayerIdentity::signatureBytes, 0)},
        {"the key of zeros", Bytes(PlayerIdentity::publicKeyBytes, 0), signature},
    };
    for (const auto& c : broken)
        EXPECT_FALSE(PlayerIdentity::verify(c.key, message, c.signature)) << c.what;
    EXPECT_FALSE(PlayerIdentity::publicKeyFrom(Bytes(key.begin(), key.end() - 1)).has_value());
    EXPECT_EQ(player.publicKey(), PlayerIdentity::publicKeyFrom(key));
}

TEST(PlayerIdentitySigning, HandshakeBytesAreTheSameOnBothSidesAndNeverAmbiguous)
{
    const PlayerIdentity::Challenge challenge = PlayerIdentity::newChallenge();
    EXPECT_EQ(PlayerIdentity::handshakeMessage(challenge, "host", 7750, "room", 1),
              PlayerIdentity::handshakeMessage(challenge, "host", 7750, "room", 1));
    // Text moved from the address into the room is another message.
    EXPECT_NE(PlayerIdentity::handshakeMessage(challenge, "ab", 7750, "c", 1),
              PlayerIdentity::handshakeMessage(challenge, "a", 7750, "bc", 1));
    // Two challenges are never alike (a fixed or seeded source would repeat).
    EXPECT_NE(challenge, PlayerIdentity::newChallenge());
}

TEST(PlayerIdentityNames, NamesArePrintableUtf8OfOneToTwentyCharacters)
{
    const struct {
        std::string name;
        bool good;
    } names[] = {
        {"a", true},
        {"Red Baron", true},
        {"';DROP TABLE players", true},
        {"'); DROP TABLE x; --", true},
        {"'); DROP TABLE players; --", false},  // 26 characters: too long, and that is the only reason
        {"Robert\"Tables\"", true},
        {"#1 player", true},
        {std::string(20, 'x'), true},
        {std::string(21, 'x'), false},
        // 20 two-, three- and four-byte code points.
        {[] { std::string s; for (int k = 0; k < 20; ++k) s += "\xC3\xA9"; return s; }(), true},
        {[] { std::string s; for (int k = 0; k < 20; ++k) s += "\xE6\x98\x9F"; return s; }(), true},
        {[] { std::string s; for (int k = 0; k < 20; ++k) s += "\xF0\x9F\x82\xA1"; return s; }(), true},
        {[] { std::string s; for (int k = 0; k < 21; ++k) s += "\xC3\xA9"; return s; }(), false},
        {"", false},
        {"tab\there", false},
        {"line\nfeed", false},
        {std::string("nul\0byte", 8), false},
        {"del\x7F", false},
        {"c1\xC2\x85", false},                   // U+0085, next line
        {"c1\xC2\x9F", false},                   // U+009F
        {"\xC2\xA0nbsp", true},                  // U+00A0 is printable
        {"right\xE2\x80\xAEto left", false},     // U+202E turns what follows around
        {"zero\xE2\x80\x8Bwidth", false},        // U+200B
        {"bad\xFF", false},                      // not UTF-8
        {"cut\xE6\x98", false},                  // a code point cut short
        {"over\xC0\xAF", false},                 // overlong '/'
        {"surrogate\xED\xA0\x80", false},        // U+D800
        {"beyond\xF4\x90\x80\x80", false},       // above U+10FFFF
        {"lone\x80", false},                     // a continuation byte alone
    };
    for (const auto& c : names) {
        const std::string problem = PlayerIdentity::nameProblem(c.name);
        EXPECT_EQ(c.good, problem.empty()) << '"' << c.name << "\": " << problem;
        if (!c.good) {
            EXPECT_EQ(std::string::npos, problem.find('\n')) << problem;
            std::string why;
            EXPECT_FALSE(PlayerIdentity::generate(c.name, why).has_value());
            EXPECT_EQ(problem, why);
        }
    }
    EXPECT_NE(std::string::npos, PlayerIdentity::nameProblem(std::string(21, 'x')).find("at most 20"));
    EXPECT_NE(std::string::npos, PlayerIdentity::nameProblem("del\x7F").find("U+007F"));
    EXPECT_NE(std::string::npos, PlayerIdentity::nameProblem("bad\xFF").find("byte 4"));
}

TEST(PlayerIdentityNames, TheFingerprintIsFourHexDigitsOfTheKeysHash)
{
    // Known answers: the first two bytes of BLAKE2b-256 of the key. A change here renames every player.
    PlayerIdentity::PublicKey key = {};
    EXPECT_EQ("89eb", PlayerIdentity::fingerprint(key));
    for (std::size_t k = 0; k < key.size(); ++k)
        key[k] = static_cast<std::uint8_t>(k);
    EXPECT_EQ("cb2f", PlayerIdentity::fingerprint(key));
    key.fill(0xFF);
    EXPECT_EQ("e202", PlayerIdentity::shownAs("x", key).substr(2));

    const PlayerIdentity player = made("';DROP TABLE players");
    EXPECT_EQ("';DROP TABLE players#" + PlayerIdentity::fingerprint(player.publicKey()), player.shown());
}

class PlayerIdentityFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("XDG_DATA_HOME", data.path().c_str(), 1);
        std::string why;
        path = PlayerIdentity::defaultPath(why);
        ASSERT_FALSE(path.empty()) << why;
    }
    void TearDown() override { unsetenv("XDG_DATA_HOME"); }

    std::string folder() const { return data.path() + "/kelvoshard"; }

    TempDir data;
    std::string path;
};

TEST_F(PlayerIdentityFileTest, TheFileIsTheUsersAloneAndSurvivesAReload)
{
    EXPECT_EQ(folder() + "/identity", path);
    EXPECT_EQ(0700u, modeOf(folder()));
    std::string why;
    std::optional<PlayerIdentity> first = PlayerIdentity::loadOrCreate(path, "'); DROP TABLE playe", why);
    ASSERT_TRUE(first.has_value()) << why;
    EXPECT_EQ(0600u, modeOf(path));
    EXPECT_EQ(std::vector<std::string>{"identity"}, entries(folder()));

    // Read again (whatever name is offered now): the same key and name, and what it signs verifies with the first.
    std::optional<PlayerIdentity> again = PlayerIdentity::loadOrCreate(path, "other", why);
    ASSERT_TRUE(again.has_value()) << why;
    EXPECT_EQ(first->publicKey(), again->publicKey());
    EXPECT_EQ("'); DROP TABLE playe", again->name());
    const Bytes message = bytesOf(std::string("hello"));
    EXPECT_TRUE(PlayerIdentity::verify(bytesOf(first->publicKey()), message, bytesOf(again->sign(message))));

    // A new name is kept the same way, and the key stays.
    ASSERT_TRUE(again->rename("Blue \"Fox\"", why)) << why;
    EXPECT_FALSE(again->rename("bad\x01", why));
    EXPECT_EQ("Blue \"Fox\"", again->name());
    ASSERT_TRUE(again->save(path, why)) << why;
    std::optional<PlayerIdentity> renamed = PlayerIdentity::load(path, why);
    ASSERT_TRUE(renamed.has_value()) << why;
    EXPECT_EQ("Blue \"Fox\"", renamed->name());
    EXPECT_EQ(first->publicKey(), renamed->publicKey());
    EXPECT_EQ(0600u, modeOf(path));
    EXPECT_EQ(std::vector<std::string>{"identity"}, entries(folder()));
}

TEST_F(PlayerIdentityFileTest, ADamagedFileIsRefusedInOneLineThatNamesItAndShowsNoSecret)
{
    std::string why;
    ASSERT_TRUE(PlayerIdentity::loadOrCreate(path, "red", why).has_value()) << why;
    const std::string good = fileBytes(path);
    const std::size_t seedAt = good.find("seed ") + 5;
    const std::string seed = good.substr(seedAt, 64);
    const std::string other = [] {
        std::string why;
        TempDir scratch;
        const std::string elsewhere = scratch.path() + "/identity";
        PlayerIdentity::loadOrCreate(elsewhere, "blue", why);
        return fileBytes(elsewhere);
    }();
    const std::string otherSeed = other.substr(other.find("seed "), 70);

    std::string mismatched = good;
    mismatched.replace(good.find("seed "), 70, otherSeed);
    std::string badHex = good;
    badHex[seedAt + 3] = 'g';
    // The file is read exactly as written: hex digits in lowercase.
    std::string capitals = good;
    for (std::size_t k = seedAt; k < seedAt + 64; ++k)
        capitals[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(capitals[k])));
    const struct {
        const char* what;
        std::string bytes;
        const char* said;
    } files[] = {
        {"empty", "", "empty"},
        {"cut in the seed", good.substr(0, seedAt + 20), "cut short"},
        {"cut after the name", good.substr(0, seedAt - 5), "lines"},
        {"one line more", good + "more\n", "lines"},
        {"another file", "[Desktop Entry]\nName=x\n", "not a kelvoshard identity"},
        {"bytes", std::string("\x00\xFF\x10garbage\n", 11), "not a kelvoshard identity"},
        {"a seed that is not hex", badHex, "hex"},
        {"a seed in capitals", capitals, "hex"},
        {"another player's seed", mismatched, "does not match"},
        {"a name with a control character", [&] { std::string s = good; s.insert(s.find("red"), "\x1B"); return s; }(),
         "control"},
        {"too long", good + std::string(400, '#'), "too long"},
    };
    for (const auto& c : files) {
        {
            std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        }
        why.clear();
        EXPECT_FALSE(PlayerIdentity::load(path, why).has_value()) << c.what;
        EXPECT_EQ(0u, why.find(path + ": ")) << c.what << ": " << why;
        EXPECT_NE(std::string::npos, why.find(c.said)) << c.what << ": " << why;
        EXPECT_EQ(std::string::npos, why.find('\n')) << c.what << ": " << why;
        EXPECT_EQ(std::string::npos, why.find(seed)) << c.what;
        EXPECT_EQ(std::string::npos, why.find(otherSeed.substr(5))) << c.what;
        // loadOrCreate never writes over a damaged file: the player's key may still be in it.
        EXPECT_FALSE(PlayerIdentity::loadOrCreate(path, "red", why).has_value()) << c.what;
        EXPECT_EQ(c.bytes, fileBytes(path)) << c.what;
    }

    // A file others may read is refused until it is the user's alone.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << good;
    chmod(path.c_str(), 0644);
    EXPECT_FALSE(PlayerIdentity::load(path, why).has_value());
    EXPECT_NE(std::string::npos, why.find("chmod 600")) << why;
    chmod(path.c_str(), 0600);
    EXPECT_TRUE(PlayerIdentity::load(path, why).has_value()) << why;
}

TEST_F(PlayerIdentityFileTest, AFailedWriteLeavesNoTemporaryFileAndNoHalfFile)
{
    std::string why;
    std::optional<PlayerIdentity> player = PlayerIdentity::generate("red", why);
    ASSERT_TRUE(player.has_value()) << why;
    // The name is taken by a folder: the rename fails, and the temporary file goes.
    ASSERT_EQ(0, mkdir(path.c_str(), 0700));
    EXPECT_FALSE(player->save(path, why));
    EXPECT_EQ(0u, why.find(path + ": ")) << why;
    EXPECT_FALSE(PlayerIdentity::loadOrCreate(path, "red", why).has_value());
    EXPECT_EQ(std::vector<std::string>{"identity"}, entries(folder()));
    EXPECT_TRUE(entries(path).empty());
    rmdir(path.c_str());

    // No folder to write in: a line, nothing made.
    const std::string nowhere = folder() + "/missing/identity";
    EXPECT_FALSE(PlayerIdentity::loadOrCreate(nowhere, "red", why).has_value());
    EXPECT_EQ(0u, why.find(nowhere + ": ")) << why;
    EXPECT_TRUE(entries(folder()).empty());

    // Replacing a good file with a new name leaves only the new file.
    ASSERT_TRUE(player->save(path, why)) << why;
    ASSERT_TRUE(player->rename("blue", why));
    ASSERT_TRUE(player->save(path, why)) << why;
    EXPECT_EQ(std::vector<std::string>{"identity"}, entries(folder()));
}

TEST(PlayerIdentityFolder, TheFolderIsUnderHomeWithoutXdgAndMadeTheUsersAlone)
{
    TempDir home;
    const char* realHome = std::getenv("HOME");
    const std::string savedHome = realHome != nullptr ? realHome : "";
    setenv("HOME", home.path().c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    // A folder left open to others by an earlier program is closed.
    const std::string folder = home.path() + "/.local/share/kelvoshard";
    ASSERT_EQ(0, system(("mkdir -p '" + folder + "' && chmod 755 '" + folder + "'").c_str()));
    std::string why;
    EXPECT_EQ(folder + "/identity", PlayerIdentity::defaultPath(why)) << why;
    EXPECT_EQ(0700u, modeOf(folder));
    // A data home that cannot be made (below a file) is a line, not a path.
    setenv("XDG_DATA_HOME", home.write("plain", "x").c_str(), 1);
    EXPECT_EQ("", PlayerIdentity::defaultPath(why));
    EXPECT_NE(std::string::npos, why.find("plain")) << why;
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
