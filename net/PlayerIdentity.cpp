/*
 * Keeps a player's Ed25519 key pair and name in a small text file, and signs and checks handshake
 * messages. loadOrCreate reads a file that exists through load; otherwise it makes a pair with
 * generate and links a flushed temporary file into place. save writes the same kind of temporary
 * file but replaces what is there. The file stores the seed, not the whole secret key; load
 * derives the pair from it again and compares the result with the stored public key. Loading and
 * saving report a failure as text in why.
 */
#include "net/PlayerIdentity.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/StateFolder.h"

// libsodium reads and writes keys and signatures through bare pointers without being told their
// length, so a size that differs from its own must stop the build.
static_assert(PlayerIdentity::publicKeyBytes == crypto_sign_PUBLICKEYBYTES, "an Ed25519 public key");
static_assert(PlayerIdentity::signatureBytes == crypto_sign_BYTES, "an Ed25519 signature");

namespace {

// The file's first line; its number changes when the layout does.
const std::string kFileHeader = "kelvoshard identity 1";
// The space belongs to each label: fileText writes it, and load compares and cuts off the label
// with it.
const std::string kNameField = "name ";
const std::string kSeedField = "seed ";
const std::string kPublicField = "public ";
// 32 bytes, so the seed takes 64 hex digits in the file.
const std::size_t kSeedBytes = crypto_sign_SEEDBYTES;
// The largest file that can be an identity: the header, a name of 20 four-byte code points, two keys in hex.
const std::size_t kMostFileBytes = 256;
// The tag that opens every handshake message, so that a signature made for it is good for nothing else.
const std::string kHandshakeTag = "kelvoshard handshake signature 1";

// libsodium is ready; sodium_init is safe to call again and from several threads.
bool sodiumReady()
{
    // sodium_init returns 0 the first time, 1 when it was ready already and -1 on failure, so both
    // 0 and 1 count as ready.
    return sodium_init() >= 0;
}

// Appends size bytes to text as lowercase hex digits, in place (no copy of a secret is left elsewhere).
void appendHex(std::string& text, const std::uint8_t* bytes, std::size_t size)
{
    const std::size_t at = text.size();
    // sodium_bin2hex also writes a closing NUL, which needs a place of its own and is dropped
    // again below: 2 bytes take 5 characters here and leave 4.
    text.resize(at + size * 2 + 1);
    sodium_bin2hex(&text[at], size * 2 + 1, bytes, size);
    text.pop_back();
}

// The file's bytes for name, the seed of the secret key and the public key.
std::string fileText(const std::string& name, const std::uint8_t* seed, const PlayerIdentity::PublicKey& key)
{
    std::string text;
    // Room for it all at once, so that no reallocation leaves a copy of the seed behind.
    text.reserve(kMostFileBytes);
    // The longest case fits the reserved 256 bytes: 22 for the header line, 86 for a name of 80
    // bytes, 70 for the seed line and 72 for the public key make 250, and appendHex's passing NUL
    // fits too.
    text += kFileHeader + "\n" + kNameField + name + "\n" + kSeedField;
    appendHex(text, seed, kSeedBytes);
    text += "\n" + kPublicField;
    appendHex(text, key.data(), key.size());
    text += "\n";
    return text;
}

// Reads exactly size bytes from 2 * size lowercase hex digits, as appendHex writes them.
bool bytesOfHex(const std::string& hex, std::uint8_t* bytes, std::size_t size)
{
    std::size_t written = 0;
    const char* end = nullptr;
    const auto digit = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
    // sodium_hex2bin takes uppercase digits as well and may stop early without an error, so the
    // digits are checked before it and the byte count and end position after it. On false, bytes
    // may already be partly filled.
    return hex.size() == size * 2 && std::all_of(hex.begin(), hex.end(), digit) &&
           sodium_hex2bin(bytes, size, hex.data(), hex.size(), nullptr, &written, &end) == 0 && written == size &&
           end == hex.data() + hex.size();
}

// The next code point of text at offset (moved past it), or -1 for bytes that are not UTF-8: no overlong forms, no
// surrogates, nothing above U+10FFFF.
long nextCodePoint(const std::string& text, std::size_t& offset)
{
    // char may be signed; without the cast a byte such as 0xC3 would be negative and the
    // comparisons below would go wrong.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char first = byte(offset);
    std::size_t length = 0;
    long point = 0;
    long least = 0;
    if (first < 0x80) {
        offset += 1;
        return first;
    } else if ((first & 0xE0) == 0xC0) {
        length = 2;
        point = first & 0x1F;
        least = 0x80;
    } else if ((first & 0xF0) == 0xE0) {
        length = 3;
        point = first & 0x0F;
        least = 0x800;
    } else if ((first & 0xF8) == 0xF0) {
        length = 4;
        point = first & 0x07;
        least = 0x10000;
    } else {
        return -1;
    }
    // Checked before the loop reads the following bytes, so that a sequence cut off by the end of
    // the text is refused.
    if (offset + length > text.size())
        return -1;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(offset + k) & 0xC0) != 0x80)
            return -1;
        point = (point << 6) | (byte(offset + k) & 0x3F);
    }
    // C0 80 would decode to 0, below the least value 0x80 of two bytes, and is refused as
    // overlong; ED A0 80 gives the surrogate 0xD800. offset moves only once the code point is
    // accepted.
    if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return -1;
    offset += length;
    return point;
}

// Marks that show nothing themselves but change how what follows is shown (direction, line breaks, joins), so that
// a name could pass for another or bend its fingerprint.
bool invisibleMark(long point)
{
    return (point >= 0x200B && point <= 0x200F) || (point >= 0x2028 && point <= 0x202E) ||
           (point >= 0x2060 && point <= 0x2069) || point == 0xFEFF || point == 0x061C || point == 0x00AD;
}

std::string codePointName(long point)
{
    // At least four digits, as in U+0007; the largest code point, U+10FFFF, takes 8 characters and
    // fits easily.
    char text[24] = {};
    std::snprintf(text, sizeof text, "U+%04lX", point);
    return text;
}

void putLength(PlayerIdentity::Bytes& bytes, std::size_t value, int width)
{
    // Highest byte first, unlike the integers of NetMessage: 258 in 4 bytes is 00 00 01 02. Bits
    // above the width are dropped.
    for (int shift = 8 * (width - 1); shift >= 0; shift -= 8)
        bytes.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
}

void putText(PlayerIdentity::Bytes& bytes, const std::string& text)
{
    putLength(bytes, text.size(), 4);
    bytes.insert(bytes.end(), text.begin(), text.end());
}

// Wipes a text that held a secret before it goes.
void wipe(std::string& text)
{
    if (!text.empty())
        sodium_memzero(text.data(), text.size());
    text.clear();
}

std::string systemReason()
{
    return std::strerror(errno);
}

// The folder of path: all before its last slash, "." for none.
std::string folderOf(const std::string& path)
{
    // "a/b" gives "a", "/b" gives "/" and "b" gives ".".
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes what is written to the folder's entries (a rename, a link) last through a power cut.
void flushFolder(const std::string& folder)
{
    // fsync needs a descriptor, and a folder can be opened for reading only. A failure is not
    // reported: by then the caller's change to the folder is done, and just its lasting through a
    // power cut is in question.
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        fsync(descriptor);
        close(descriptor);
    }
}

// Writes bytes to a new temporary file beside path, flushed to disk, and returns its name; "" with why set when it
// cannot be (nothing is left behind then).
std::string writeTemporary(const std::string& path, const std::string& bytes, std::string& why)
{
    // Beside path means on the same file system, which link and rename both need. mkstemp replaces
    // the six X in place, so name holds the real file name afterwards.
    std::string name = path + ".new-XXXXXX";
    const int descriptor = mkstemp(name.data());
    if (descriptor < 0) {
        why = path + ": cannot write a temporary file beside it: " + systemReason();
        return std::string();
    }
    // The mode is set before the first secret byte is written; load refuses a file with any
    // permission for group or others.
    bool written = fchmod(descriptor, 0600) == 0;
    std::size_t done = 0;
    while (written && done < bytes.size()) {
        // write may take fewer bytes than offered, so the loop goes on from done; a call
        // interrupted by a signal is simply repeated.
        const ssize_t wrote = write(descriptor, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        written = wrote > 0;
        if (written)
            done += static_cast<std::size_t>(wrote);
    }
    // The contents reach the disk before the caller gives the file its final name, so that a power
    // cut cannot leave that name on a half-written identity.
    written = written && fsync(descriptor) == 0;
    // Taken now because close may change errno.
    const std::string reason = written ? std::string() : systemReason();
    // close stands first in the condition so that the descriptor is closed even when writing has
    // failed.
    written = close(descriptor) == 0 && written;
    if (!written) {
        why = path + ": cannot write: " + (reason.empty() ? systemReason() : reason);
        unlink(name.c_str());
        return std::string();
    }
    return name;
}

}  // namespace

std::string PlayerIdentity::defaultPath(std::string& why)
{
    const std::string folder = dataFolder(why);
    // An empty path tells the caller that there is no folder.
    if (folder.empty())
        return std::string();
    struct stat status = {};
    // Tightens a folder that others can enter, such as 0755 (0755 & 077 is 055), if it belongs to
    // this user. The result of chmod is not needed: load checks the mode of the identity file
    // itself.
    if (stat(folder.c_str(), &status) == 0 && (status.st_mode & 077) != 0 && status.st_uid == geteuid())
        chmod(folder.c_str(), 0700);
    return folder + "/" + fileName;
}

std::optional<PlayerIdentity> PlayerIdentity::loadOrCreate(const std::string& path, const std::string& name,
                                                           std::string& why)
{
    // Only a missing file leads to a new identity. Any other error, such as a folder that may not
    // be searched, goes to load, which reports it. For an existing file the name argument is not
    // used.
    if (access(path.c_str(), F_OK) == 0 || errno != ENOENT)
        return load(path, why);
    std::optional<PlayerIdentity> made = generate(name, why);
    if (!made)
        return std::nullopt;
    // libsodium's 64-byte Ed25519 secret key begins with its 32-byte seed, so passing the start of
    // secretBytes passes the seed; save relies on the same layout.
    std::string bytes = fileText(made->shownName, made->secretBytes.data(), made->publicBytes);
    const std::string temporary = writeTemporary(path, bytes, why);
    wipe(bytes);
    if (temporary.empty())
        return std::nullopt;
    // link, unlike rename, never replaces a file: of two players started at once, the first one's file is kept.
    const int linked = link(temporary.c_str(), path.c_str());
    // Kept because unlink and flushFolder may overwrite errno before it is looked at.
    const int linkError = errno;
    // After a successful link the file has two names, and removing this one leaves it under path;
    // after a failure this removes the file itself.
    unlink(temporary.c_str());
    flushFolder(folderOf(path));
    if (linked == 0)
        return made;
    // Another process created the file in between: its identity is loaded and the pair made here
    // is dropped, so both programs play as the same player.
    if (linkError == EEXIST)
        return load(path, why);
    // systemReason reads errno, so the saved error is put back first.
    errno = linkError;
    why = path + ": cannot write: " + systemReason();
    return std::nullopt;
}

std::optional<PlayerIdentity> PlayerIdentity::load(const std::string& path, std::string& why)
{
    if (!sodiumReady()) {
        why = path + ": libsodium cannot start";
        return std::nullopt;
    }
    // With O_NOFOLLOW a symbolic link as the last part of path makes open fail. The checks below
    // use the descriptor, so they concern the very file that is read.
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0) {
        why = path + ": cannot read the identity: " + systemReason();
        return std::nullopt;
    }
    struct stat status = {};
    std::string bytes;
    // The first problem found stays here; the later steps run only while it is empty, and all
    // paths still reach the wiping at the end.
    std::string problem;
    if (fstat(descriptor, &status) != 0) {
        problem = "cannot read the identity: " + systemReason();
    } else if (!S_ISREG(status.st_mode)) {
        // A mode of 0644 gives 044 here and is refused; 0600 and 0400 pass.
        problem = "is not a file";
    } else if ((status.st_mode & 077) != 0) {
        char mode[8] = {};
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
        problem = std::string("other users may read this secret key (mode ") + mode + "); chmod 600 it";
    } else if (static_cast<std::size_t>(status.st_size) > kMostFileBytes) {
        problem = "is " + std::to_string(status.st_size) + " bytes, too long for an identity";
    } else {
        // The buffer has its full size from the start, so reading never reallocates it and leaves
        // no stray copy of the seed.
        bytes.assign(kMostFileBytes + 1, '\0');
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t got = read(descriptor, bytes.data() + done, bytes.size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                problem = "cannot read the identity: " + systemReason();
            if (got <= 0)
                break;
            done += static_cast<std::size_t>(got);
        }
        bytes.resize(done);
    }
    close(descriptor);

    // Four lines, each ending in a line feed: the header, the name, the seed and the public key.
    std::vector<std::string> lines;
    // Each line must end in a line feed, the last one too; text left after the last one counts as
    // cut short.
    for (std::size_t start = 0; problem.empty() && start < bytes.size();) {
        const std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) {
            problem = "is damaged: cut short";
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    wipe(bytes);
    // Gives the text after the label, or an empty one when the label is not there. A seed or key
    // line with a wrong label thus fails in bytesOfHex, since 0 digits are not 64. Line k must
    // exist.
    const auto field = [&](std::size_t k, const std::string& label) {
        return lines[k].compare(0, label.size(), label) == 0 ? lines[k].substr(label.size()) : std::string();
    };
    PlayerIdentity identity;
    std::array<std::uint8_t, kSeedBytes> seed = {};
    PublicKey written = {};
    // The order matters: lines[0] is read only once there is a line, the others only once there
    // are four. The header comes before the count, so that a foreign text file is called no
    // identity rather than a damaged one.
    if (problem.empty() && lines.empty()) {
        problem = "is damaged: it is empty";
    } else if (problem.empty() && lines[0] != kFileHeader) {
        problem = "is not a kelvoshard identity file";
    } else if (problem.empty() && lines.size() != 4) {
        problem = "is damaged: it has " + std::to_string(lines.size()) + " lines, not 4";
    } else if (problem.empty() && lines[1].compare(0, kNameField.size(), kNameField) != 0) {
        problem = "is damaged: the second line is not the name";
    } else if (problem.empty() && !nameProblem(field(1, kNameField)).empty()) {
        problem = "holds no name: " + nameProblem(field(1, kNameField));
    } else if (problem.empty()) {
        std::string seedHex = field(2, kSeedField);
        const bool seedRead = bytesOfHex(seedHex, seed.data(), seed.size());
        wipe(seedHex);
        if (!seedRead || !bytesOfHex(field(3, kPublicField), written.data(), written.size())) {
            problem = "is damaged: a key is not " + std::to_string(kSeedBytes * 2) + " hex digits";
        } else {
            // The same seed gives the same pair each time. Comparing with the stored public key
            // finds a changed digit in either line that is still valid hex.
            crypto_sign_seed_keypair(identity.publicBytes.data(), identity.secretBytes.data(), seed.data());
            if (identity.publicBytes != written)
                problem = "is damaged: the secret key does not match the public key";
        }
    }
    sodium_memzero(seed.data(), seed.size());
    // The name must be taken before the lines are wiped.
    if (problem.empty())
        identity.shownName = field(1, kNameField);
    for (std::string& line : lines)
        wipe(line);
    if (!problem.empty()) {
        why = path + ": " + problem;
        return std::nullopt;
    }
    return identity;
}

std::optional<PlayerIdentity> PlayerIdentity::generate(const std::string& name, std::string& why)
{
    // The name is checked first, so a refused name costs no key pair.
    const std::string problem = nameProblem(name);
    if (!problem.empty()) {
        why = problem;
        return std::nullopt;
    }
    if (!sodiumReady()) {
        why = "libsodium cannot start";
        return std::nullopt;
    }
    PlayerIdentity identity;
    crypto_sign_keypair(identity.publicBytes.data(), identity.secretBytes.data());
    identity.shownName = name;
    return identity;
}

PlayerIdentity::PlayerIdentity(PlayerIdentity&& other) noexcept
    : secretBytes(other.secretBytes), publicBytes(other.publicBytes), shownName(std::move(other.shownName))
{
    // Moving an array copies it, so the secret must be wiped in the source; the moved-from object
    // can no longer sign for this player.
    sodium_memzero(other.secretBytes.data(), other.secretBytes.size());
}

PlayerIdentity& PlayerIdentity::operator=(PlayerIdentity&& other) noexcept
{
    // Without this test, assigning an object to itself would wipe its own secret key.
    if (this != &other) {
        secretBytes = other.secretBytes;
        publicBytes = other.publicBytes;
        shownName = std::move(other.shownName);
        sodium_memzero(other.secretBytes.data(), other.secretBytes.size());
    }
    return *this;
}

PlayerIdentity::~PlayerIdentity()
{
    sodium_memzero(secretBytes.data(), secretBytes.size());
}

bool PlayerIdentity::save(const std::string& path, std::string& why) const
{
    std::string bytes = fileText(shownName, secretBytes.data(), publicBytes);
    const std::string temporary = writeTemporary(path, bytes, why);
    wipe(bytes);
    if (temporary.empty())
        return false;
    // rename replaces an existing file in one step: path holds either the old identity or the new
    // one, whole. loadOrCreate uses link instead because it must not replace anything.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        why = path + ": cannot write: " + systemReason();
        unlink(temporary.c_str());
        return false;
    }
    flushFolder(folderOf(path));
    return true;
}

bool PlayerIdentity::rename(const std::string& name, std::string& why)
{
    // Changes the name in memory only; the file keeps the old one until save is called. A refused
    // name leaves the present one as it was.
    const std::string problem = nameProblem(name);
    if (!problem.empty()) {
        why = problem;
        return false;
    }
    shownName = name;
    return true;
}

PlayerIdentity::Signature PlayerIdentity::sign(const Bytes& message) const
{
    Signature signature = {};
    // The null pointer stands for the signature's length, which is not needed since it is fixed.
    // libsodium has been started by load or generate.
    crypto_sign_detached(signature.data(), nullptr, message.data(), message.size(), secretBytes.data());
    return signature;
}

bool PlayerIdentity::verify(const Bytes& publicKey, const Bytes& message, const Bytes& signature)
{
    // Both sizes are tested before the call, which reads a fixed number of bytes from each
    // pointer; a short key or signature gives false instead of a read past its end.
    return sodiumReady() && publicKey.size() == publicKeyBytes && signature.size() == signatureBytes &&
           crypto_sign_verify_detached(signature.data(), message.data(), message.size(), publicKey.data()) == 0;
}

std::optional<PlayerIdentity::PublicKey> PlayerIdentity::publicKeyFrom(const Bytes& publicKey)
{
    // Only the length is checked here; whether the peer holds the matching secret key shows in
    // verify.
    if (publicKey.size() != publicKeyBytes)
        return std::nullopt;
    PublicKey key = {};
    std::copy(publicKey.begin(), publicKey.end(), key.begin());
    return key;
}

std::string PlayerIdentity::nameProblem(const std::string& text)
{
    if (text.empty())
        return "a name has at least 1 character";
    std::size_t count = 0;
    for (std::size_t offset = 0; offset < text.size();) {
        // nextCodePoint moves offset, so the start is kept for the message, which counts bytes
        // from 1.
        const std::size_t at = offset;
        const long point = nextCodePoint(text, offset);
        if (point < 0)
            return "a name is UTF-8 text, and byte " + std::to_string(at + 1) + " of this one is not";
        // This also keeps line feeds (0x0A) out of names, on which the four-line layout of the
        // identity file depends.
        if (point < 0x20 || (point >= 0x7F && point <= 0x9F))
            return "a name holds no control characters, and this one holds " + codePointName(point);
        if (invisibleMark(point))
            return "a name holds no invisible marks, and this one holds " + codePointName(point);
        // Counts code points, not bytes, so an accented letter written as letter and combining
        // mark counts as two.
        if (++count > mostNameCodePoints)
            return "a name has at most " + std::to_string(mostNameCodePoints) + " characters, and this one has more";
    }
    return std::string();
}

std::string PlayerIdentity::fingerprint(const PublicKey& key)
{
    std::uint8_t hash[crypto_generichash_BYTES] = {};
    sodiumReady();
    crypto_generichash(hash, sizeof hash, key.data(), key.size(), nullptr, 0);
    std::string digits;
    // The first two bytes of the hash make four digits: 0x0A 0xF3 gives "0af3". With 65536
    // possible values two keys can share one, so it helps people tell names apart but does not
    // identify a key.
    appendHex(digits, hash, 2);
    return digits;
}

std::string PlayerIdentity::shownAs(const std::string& name, const PublicKey& key)
{
    return name + "#" + fingerprint(key);
}

PlayerIdentity::Challenge PlayerIdentity::newChallenge()
{
    Challenge challenge = {};
    sodiumReady();
    // Fresh random bytes for each handshake: a signature made over one challenge does not fit a
    // message built with another.
    randombytes_buf(challenge.data(), challenge.size());
    return challenge;
}

PlayerIdentity::Bytes PlayerIdentity::handshakeMessage(const Challenge& challenge, const std::string& address,
                                                       std::uint16_t port, const std::string& room,
                                                       std::uint32_t protocolVersion)
{
    // Signer and verifier must build the same bytes, so any change of order or width breaks the
    // handshake between versions. The lengths before the texts keep fields apart: address "ab"
    // with room "c" differs from "a" with "bc". The port has a fixed width and no length: 7750 is
    // 1E 46.
    Bytes bytes;
    putText(bytes, kHandshakeTag);
    putLength(bytes, challenge.size(), 4);
    bytes.insert(bytes.end(), challenge.begin(), challenge.end());
    putText(bytes, address);
    putLength(bytes, port, 2);
    putText(bytes, room);
    putLength(bytes, protocolVersion, 4);
    return bytes;
}
