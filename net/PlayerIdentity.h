#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A player's identity without a password: an Ed25519 key pair (libsodium) made on first use, and the name the player
// shows, kept together in one file readable by the user alone. The public key is who the player is; the name is only
// shown, as name#fingerprint, so that two players of one name are told apart. The secret key never leaves the object:
// it is not printed, logged or sent, and it is wiped when the object goes.
class PlayerIdentity {
public:
    static constexpr std::size_t publicKeyBytes = 32;
    static constexpr std::size_t signatureBytes = 64;
    static constexpr std::size_t challengeBytes = 32;
    // A name is 1 to this many code points of printable UTF-8.
    static constexpr std::size_t mostNameCodePoints = 20;
    // The file's name in the user's data folder.
    static constexpr const char* fileName = "identity";

    using Bytes = std::vector<std::uint8_t>;
    using PublicKey = std::array<std::uint8_t, publicKeyBytes>;
    using Signature = std::array<std::uint8_t, signatureBytes>;
    using Challenge = std::array<std::uint8_t, challengeBytes>;

    // The identity file in the user's data folder (base/StateFolder.h), whose mode this makes 0700; "" with why set
    // when there is no such folder.
    static std::string defaultPath(std::string& why);
    // The identity kept at path; when no file is there, a new key pair with name, kept there first (a file another
    // process made meanwhile wins, and is read). None with why (one line naming the file) when the file is damaged,
    // readable by others, or cannot be written, or name is no name.
    static std::optional<PlayerIdentity> loadOrCreate(const std::string& path, const std::string& name,
                                                      std::string& why);
    // The identity kept at path; none with why (one line naming the file) when it is missing, damaged or readable by
    // others.
    static std::optional<PlayerIdentity> load(const std::string& path, std::string& why);
    // A new key pair from the system's generator, with name; none with why when name is no name.
    static std::optional<PlayerIdentity> generate(const std::string& name, std::string& why);

    PlayerIdentity(PlayerIdentity&& other) noexcept;
    PlayerIdentity& operator=(PlayerIdentity&& other) noexcept;
    PlayerIdentity(const PlayerIdentity&) = delete;
    PlayerIdentity& operator=(const PlayerIdentity&) = delete;
    ~PlayerIdentity();

    // Keeps the identity at path, mode 0600, replacing what was there at once: a temporary file in the same folder
    // is written, flushed to disk and renamed, so a crash leaves the old file or the new one, never part of one.
    bool save(const std::string& path, std::string& why) const;
    // Takes name as the shown name (save() keeps it); false with why when it is no name.
    bool rename(const std::string& name, std::string& why);

    const PublicKey& publicKey() const { return publicBytes; }
    const std::string& name() const { return shownName; }
    // name#fingerprint.
    std::string shown() const { return shownAs(shownName, publicBytes); }

    // The detached Ed25519 signature of message.
    Signature sign(const Bytes& message) const;
    // Whether signature is publicKey's signature of message; keys and signatures of any other size are refused.
    static bool verify(const Bytes& publicKey, const Bytes& message, const Bytes& signature);
    // publicKey as a key, when it has a key's size.
    static std::optional<PublicKey> publicKeyFrom(const Bytes& publicKey);

    // Why text is no name ("" when it is one): empty, longer than mostNameCodePoints code points, invalid UTF-8, or
    // holding a control character (C0, DEL, C1) or an invisible mark that changes how the rest is shown. Quotes and
    // any other printable text are names, kept byte for byte.
    static std::string nameProblem(const std::string& text);
    // Four lowercase hex digits: the first two bytes of the BLAKE2b hash (crypto_generichash) of key. It only tells
    // players of one name apart; the key itself is who a player is.
    static std::string fingerprint(const PublicKey& key);
    // How a player is shown everywhere: name#fingerprint.
    static std::string shownAs(const std::string& name, const PublicKey& key);

    // A fresh challenge for a handshake, from the system's generator.
    static Challenge newChallenge();
    // The bytes a player signs in a handshake, built the same way by the server and the player: a fixed tag, the
    // server's challenge, the address and port the player dialled, the room and the protocol version. Every text
    // carries its length (4 bytes) and every number its width, big-endian, so no two inputs give the same bytes.
    static Bytes handshakeMessage(const Challenge& challenge, const std::string& address, std::uint16_t port,
                                  const std::string& room, std::uint32_t protocolVersion);

private:
    PlayerIdentity() = default;

    // libsodium's secret key: the seed, then the public key.
    std::array<std::uint8_t, 64> secretBytes = {};
    PublicKey publicBytes = {};
    std::string shownName;
};
