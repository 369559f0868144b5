/*
 * Turns a NetMessage into bytes and back: one type byte, then that type's fields in a fixed order,
 * numbers with their low byte first. encode writes through a Writer and cuts texts and lists to
 * their limits, while decode reads through a Reader and refuses what exceeds them. The two
 * switches must name the same fields in the same order, since nothing in the bytes tells one field
 * from another. The Reader only remembers that something went wrong, so decode reads on and turns
 * its flags into a reason at the end; checks made on the way first ask whether the reader has
 * failed.
 */
#include "net/NetMessage.h"

#include <cmath>
#include <cstring>

#include "net/NetProtocol.h"

namespace {

// Bits of a step's first byte.
const std::uint8_t kRedGiven = 1;
const std::uint8_t kBlueGiven = 2;
const std::uint8_t kStartsMatch = 4;
// Every bit a step's first byte may carry. decode refuses a step with any other, so a new bit has
// to be added here as well as in both switches.
const std::uint8_t kStepBits = kRedGiven | kBlueGiven | kStartsMatch;
// The Hello flags decode accepts; one left out here makes it refuse the whole Hello.
const std::uint8_t kHelloFlags = NetMessage::watches | NetMessage::playsFast | NetMessage::playsOneMatch;
// A player's key in a Standing or a MatchRow.
const std::size_t kKeyBytes = 32;
// Ratings a row may carry: far beyond any that play can reach, and finite.
const double kFarthestRating = 1e6;

// Guards the cast from a raw byte to Type in decode. The types lie in two runs, Hello to Resync
// and Query to AnswerEnd, and a number between the runs is refused; a type added past the end of a
// run needs its bound moved here.
bool knownType(std::uint8_t type)
{
    return (type >= static_cast<std::uint8_t>(NetMessage::Type::Hello) &&
            type <= static_cast<std::uint8_t>(NetMessage::Type::Resync)) ||
        (type >= static_cast<std::uint8_t>(NetMessage::Type::Query) &&
         type <= static_cast<std::uint8_t>(NetMessage::Type::AnswerEnd));
}

// Appends fields to bytes and never fails: what is too long is cut, and what values mean is left
// to the caller. Each method has a counterpart in Reader that must read exactly what it wrote.
class Writer {
public:
    void byte(std::uint8_t value) { bytes.push_back(value); }
    void u16(std::uint16_t value)
    {
        // The low byte goes first whatever the machine's own order: 0x1234 is written as 34 12.
        // u32 and u64 build on this, so they keep the same order.
        byte(static_cast<std::uint8_t>(value));
        byte(static_cast<std::uint8_t>(value >> 8));
    }
    void u32(std::uint32_t value)
    {
        u16(static_cast<std::uint16_t>(value));
        u16(static_cast<std::uint16_t>(value >> 16));
    }
    void u64(std::uint64_t value)
    {
        u32(static_cast<std::uint32_t>(value));
        u32(static_cast<std::uint32_t>(value >> 32));
    }
    void text(const std::string& value, std::size_t limit)
    {
        // The length travels in one byte, so limit must not exceed 255. The cut counts bytes, not
        // characters, and can fall inside a multi-byte one.
        const std::size_t length = value.size() < limit ? value.size() : limit;
        byte(static_cast<std::uint8_t>(length));
        bytes.insert(bytes.end(), value.begin(), value.begin() + static_cast<std::ptrdiff_t>(length));
    }
    // Writes six bytes and leaves out given: a step's bits or a Command's count already tell the
    // reader that a command is there.
    void command(const NetMessage::TeamCommand& command)
    {
        u16(static_cast<std::uint16_t>(command.code));
        u32(command.id);
    }
    void real(double value)
    {
        // Copies the double's bit pattern, so the value arrives exactly, without rounding through
        // text. Both ends must use the same 64-bit format.
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        u64(bits);
    }
    // Exactly size bytes of value, cut or padded with zeros.
    void raw(const std::string& value, std::size_t size)
    {
        for (std::size_t i = 0; i < size; ++i)
            byte(i < value.size() ? static_cast<std::uint8_t>(value[i]) : 0);
    }
    // Writes a player's key, name and ratings; without before, only the ratings after are sent.
    // The reader cannot see which form was used, so both switches must pass the same value for a
    // type.
    void side(const NetMessage::Side& side, bool before)
    {
        raw(side.key, kKeyBytes);
        text(side.name, net::maximumShownNameBytes);
        if (before) {
            real(side.ratingBefore);
            real(side.deviationBefore);
        }
        real(side.ratingAfter);
        real(side.deviationAfter);
    }

    std::vector<std::uint8_t> bytes;
};

// Reads fields in order; the first field that does not fit marks the reader failed and every later read gives 0.
class Reader {
public:
    // Keeps a pointer into the caller's buffer rather than a copy, so the buffer must outlive the
    // reader.
    Reader(const std::uint8_t* start, std::size_t size) : data(start), left(size) {}

    std::uint8_t byte()
    {
        if (left < 1) {
            failed = true;
            return 0;
        }
        --left;
        return *data++;
    }
    std::uint16_t u16()
    {
        // Two statements fix the order of the reads. Within one expression C++ could call byte()
        // for the high half first and swap them. The bytes 34 12 give 0x1234.
        const std::uint16_t low = byte();
        const std::uint16_t high = byte();
        return static_cast<std::uint16_t>(low | (high << 8));
    }
    std::uint32_t u32()
    {
        const std::uint32_t low = u16();
        const std::uint32_t high = u16();
        return low | (high << 16);
    }
    std::uint64_t u64()
    {
        const std::uint64_t low = u32();
        const std::uint64_t high = u32();
        return low | (high << 32);
    }
    // A text of at most limit bytes; a longer length marks the reader as holding a bad length.
    std::string text(std::size_t limit)
    {
        const std::size_t length = byte();
        if (failed)
            return std::string();
        // Tested before the bytes that are left, so a length over the limit is reported as such
        // even when the message is also too short to hold it. failed is set too, which stops the
        // loops in decode.
        if (length > limit) {
            badLength = true;
            failed = true;
            return std::string();
        }
        if (left < length) {
            failed = true;
            return std::string();
        }
        std::string value(reinterpret_cast<const char*>(data), length);
        data += length;
        left -= length;
        return value;
    }
    // A rating or deviation: finite and within kFarthestRating, else the reader holds a bad value.
    double real()
    {
        const std::uint64_t bits = u64();
        double value = 0.0;
        std::memcpy(&value, &bits, sizeof value);
        // A value cut short has zeros in place of its missing bytes, so it is not judged as a
        // rating; decode reports the message as cut short instead.
        if (failed)
            return 0.0;
        // NaN needs the isfinite test, as it compares false with any limit. A bad value does not
        // set failed, because its eight bytes were read and the following fields still line up.
        if (!std::isfinite(value) || std::fabs(value) > kFarthestRating) {
            badValue = true;
            return 0.0;
        }
        return value;
    }
    // Reads exactly size bytes, zeros included. When too few are left it drops the rest, so the
    // reads after it fail as well.
    std::string raw(std::size_t size)
    {
        if (left < size) {
            failed = true;
            left = 0;
            return std::string();
        }
        std::string value(reinterpret_cast<const char*>(data), size);
        data += size;
        left -= size;
        return value;
    }
    NetMessage::Side side(bool before)
    {
        NetMessage::Side read;
        read.key = raw(kKeyBytes);
        read.name = text(net::maximumShownNameBytes);
        if (before) {
            read.ratingBefore = real();
            read.deviationBefore = real();
        }
        read.ratingAfter = real();
        read.deviationAfter = real();
        // Only one pair of ratings was sent, so it stands for both and the fields for before hold
        // no stray defaults.
        if (!before) {
            read.ratingBefore = read.ratingAfter;
            read.deviationBefore = read.deviationAfter;
        }
        return read;
    }
    NetMessage::TeamCommand command()
    {
        NetMessage::TeamCommand read;
        // Set here because a command is read only where the message has said that one follows.
        read.given = true;
        // Restores the sign that the unsigned write carried along: 0xFFFF becomes -1.
        read.code = static_cast<std::int16_t>(u16());
        read.id = u32();
        return read;
    }

    const std::uint8_t* data = nullptr;
    std::size_t left = 0;
    // Once set, never cleared, so a single test after the last field covers every read before it.
    // badLength comes with failed; badValue can stand alone.
    bool failed = false;
    bool badLength = false;
    bool badValue = false;
};

}  // namespace

// The names used in decode's reasons. The switch has no default, so a compiler that checks
// switches over enums can point out a type missing here; a number outside the enum falls through
// to "unknown".
const char* NetMessage::typeName(Type type)
{
    switch (type) {
    case Type::Hello:
        return "Hello";
    case Type::Welcome:
        return "Welcome";
    case Type::Refuse:
        return "Refuse";
    case Type::Command:
        return "Command";
    case Type::Steps:
        return "Steps";
    case Type::Played:
        return "Played";
    case Type::Hash:
        return "Hash";
    case Type::Desync:
        return "Desync";
    case Type::End:
        return "End";
    case Type::Notice:
        return "Notice";
    case Type::Resync:
        return "Resync";
    case Type::Query:
        return "Query";
    case Type::Standing:
        return "Standing";
    case Type::MatchRow:
        return "MatchRow";
    case Type::RecordChunk:
        return "RecordChunk";
    case Type::AnswerEnd:
        return "AnswerEnd";
    }
    return "unknown";
}

// Writes only the fields that belong to message.type; others the caller has set are ignored. Lists
// are cut without a sign, and an empty list of steps or an empty chunk is written as a count of 0,
// which decode refuses, so callers must put at least one in.
std::vector<std::uint8_t> NetMessage::encode(const NetMessage& message)
{
    Writer out;
    out.byte(static_cast<std::uint8_t>(message.type));
    switch (message.type) {
    case Type::Hello: {
        out.u16(message.protocol);
        out.text(message.program, net::maximumNameBytes);
        const std::size_t count = message.files.size() < static_cast<std::size_t>(net::maximumHandshakeFiles)
            ? message.files.size()
            : static_cast<std::size_t>(net::maximumHandshakeFiles);
        out.byte(static_cast<std::uint8_t>(count));
        for (std::size_t i = 0; i < count; ++i) {
            out.text(message.files[i].name, net::maximumNameBytes);
            out.u64(message.files[i].hash);
        }
        out.byte(message.flags);
        out.text(message.room, net::maximumRoomBytes);
        out.u64(message.token);
        break;
    }
    case Type::Welcome:
        out.byte(message.team);
        out.u64(message.token);
        break;
    case Type::Refuse:
    case Type::Notice:
        out.text(message.reason, net::maximumReasonBytes);
        break;
    case Type::Command: {
        out.u16(static_cast<std::uint16_t>(message.code));
        out.u32(message.id);
        // The message's own command counts towards unacknowledgedCommands, hence one less for the
        // earlier ones. Were the limit 8 with 10 earlier commands, count would be 7 and the loop
        // would start at index 3.
        const std::size_t most = net::unacknowledgedCommands - 1;
        const std::size_t count = message.earlier.size() < most ? message.earlier.size() : most;
        out.byte(static_cast<std::uint8_t>(count));
        // The newest earlier ones when cut: the oldest were sent the longest and are the likeliest taken.
        for (std::size_t i = message.earlier.size() - count; i < message.earlier.size(); ++i)
            out.command(message.earlier[i]);
        out.u32(message.step);
        out.u32(message.known);
        break;
    }
    case Type::Steps: {
        // Steps past the limit are left out, so a caller with more has to send the rest in another
        // message.
        const std::size_t count = message.steps.size() < static_cast<std::size_t>(net::maximumStepsPerMessage)
            ? message.steps.size()
            : static_cast<std::size_t>(net::maximumStepsPerMessage);
        out.u32(message.first);
        out.byte(static_cast<std::uint8_t>(count));
        for (std::size_t i = 0; i < count; ++i) {
            const Step& step = message.steps[i];
            // The bits tell the reader which parts follow, always in the order red, blue, seed. A
            // step with a red command that starts a match has bits 1 | 4 = 5 and takes 1 + 6 + 4 =
            // 11 bytes; an empty step takes one.
            const std::uint8_t bits = static_cast<std::uint8_t>((step.red.given ? kRedGiven : 0) |
                                                                (step.blue.given ? kBlueGiven : 0) |
                                                                (step.startsMatch ? kStartsMatch : 0));
            out.byte(bits);
            if (step.red.given)
                out.command(step.red);
            if (step.blue.given)
                out.command(step.blue);
            if (step.startsMatch)
                out.u32(step.seed);
        }
        out.u32(message.acked);
        break;
    }
    case Type::Played:
        out.u32(message.step);
        out.u32(message.known);
        out.u32(message.acked);
        break;
    case Type::Desync:
    case Type::End:
    case Type::Resync:
        out.u32(message.step);
        break;
    case Type::Hash:
        out.u32(message.step);
        out.u64(message.hash);
        break;
    case Type::Query:
        out.u16(message.protocol);
        out.byte(message.query);
        out.byte(message.count);
        out.u64(message.number);
        out.text(message.player, net::maximumPlayerBytes);
        break;
    case Type::Standing:
        out.u64(message.number);
        // false: a Standing has no ratings from before a match, and decode reads it with the same
        // argument.
        out.side(message.sides[0], false);
        out.u64(message.games);
        out.u64(message.wins);
        break;
    case Type::MatchRow:
        out.u64(message.number);
        out.byte(message.rated ? 1 : 0);
        // Signed times travel as their 64-bit pattern, and decode casts them back, so times before
        // zero survive.
        out.u64(static_cast<std::uint64_t>(message.startTime));
        out.u64(static_cast<std::uint64_t>(message.endTime));
        out.byte(message.winner);
        out.u64(message.length);
        out.text(message.recording, net::maximumRecordingNameBytes);
        out.side(message.sides[0], true);
        out.side(message.sides[1], true);
        break;
    case Type::RecordChunk: {
        // The count goes out as a u16, so maximumChunkBytes must stay within 65535.
        const std::size_t count =
            message.chunk.size() < net::maximumChunkBytes ? message.chunk.size() : net::maximumChunkBytes;
        out.u32(message.first);
        out.u16(static_cast<std::uint16_t>(count));
        out.bytes.insert(out.bytes.end(), message.chunk.begin(),
                         message.chunk.begin() + static_cast<std::ptrdiff_t>(count));
        break;
    }
    case Type::AnswerEnd:
        out.u64(message.number);
        break;
    }
    return out.bytes;
}

// Returns true only when every field was read, each check passed and no byte is left over. On
// false, why holds the reason and message may be partly filled, so a caller must not use it.
bool NetMessage::decode(const std::uint8_t* data, std::size_t size, NetMessage& message, std::string& why)
{
    // Clears what an earlier decode left in the same object: the lists below are appended to, and
    // fields the type does not carry must hold their defaults.
    message = NetMessage();
    if (data == nullptr || size == 0) {
        why = "an empty message";
        return false;
    }
    if (size > net::maximumMessageBytes) {
        why = "a message of " + std::to_string(size) + " bytes, more than " +
            std::to_string(net::maximumMessageBytes);
        return false;
    }
    Reader in(data, size);
    const std::uint8_t type = in.byte();
    // Must come before the cast, so that the switch and typeName see only values the enum names.
    if (!knownType(type)) {
        why = "a message of unknown type " + std::to_string(type);
        return false;
    }
    message.type = static_cast<Type>(type);
    const std::string name = typeName(message.type);

    switch (message.type) {
    case Type::Hello: {
        message.protocol = in.u16();
        message.program = in.text(net::maximumNameBytes);
        const int count = in.byte();
        if (!in.failed && count > net::maximumHandshakeFiles) {
            why = "a Hello naming " + std::to_string(count) + " files, more than " +
                std::to_string(net::maximumHandshakeFiles);
            return false;
        }
        // Stops at the first failed read, so a large count in a short message does not add an
        // entry for each file it claims.
        for (int i = 0; i < count && !in.failed; ++i) {
            File file;
            file.name = in.text(net::maximumNameBytes);
            file.hash = in.u64();
            message.files.push_back(file);
        }
        message.flags = in.byte();
        // Any bit outside the known ones refuses the message instead of being ignored, so a peer
        // learns that its request was not understood.
        if (!in.failed && (message.flags & ~kHelloFlags) != 0) {
            why = "a Hello with unknown flags " + std::to_string(message.flags);
            return false;
        }
        message.room = in.text(net::maximumRoomBytes);
        message.token = in.u64();
        break;
    }
    case Type::Welcome:
        message.team = in.byte();
        if (!in.failed && message.team > 2) {
            why = "a Welcome to team " + std::to_string(message.team);
            return false;
        }
        message.token = in.u64();
        break;
    case Type::Refuse:
    case Type::Notice:
        message.reason = in.text(net::maximumReasonBytes);
        break;
    case Type::Command: {
        message.code = static_cast<std::int16_t>(in.u16());
        message.id = in.u32();
        const std::size_t count = in.byte();
        // Equal is already too many, since the message's own command takes one of the
        // unacknowledgedCommands places; this matches the cut in encode.
        if (!in.failed && count >= net::unacknowledgedCommands) {
            why = "a Command message with " + std::to_string(count) + " earlier commands, more than " +
                std::to_string(net::unacknowledgedCommands - 1);
            return false;
        }
        for (std::size_t i = 0; i < count && !in.failed; ++i)
            message.earlier.push_back(in.command());
        message.step = in.u32();
        message.known = in.u32();
        break;
    }
    case Type::Steps: {
        message.first = in.u32();
        const int count = in.byte();
        // The test of failed matters here: a message that ends before its count reads it as 0, and
        // would otherwise be refused for having 0 steps rather than for being cut short.
        if (!in.failed && (count < 1 || count > net::maximumStepsPerMessage)) {
            why = "a Steps message of " + std::to_string(count) + " steps (1 to " +
                std::to_string(net::maximumStepsPerMessage) + ")";
            return false;
        }
        for (int i = 0; i < count && !in.failed; ++i) {
            Step step;
            // A failed read gives 0, so none of the three parts below is read for a step that is
            // not there.
            const std::uint8_t bits = in.byte();
            if (!in.failed && (bits & ~kStepBits) != 0) {
                why = "a step with unknown flags " + std::to_string(bits);
                return false;
            }
            if (bits & kRedGiven)
                step.red = in.command();
            if (bits & kBlueGiven)
                step.blue = in.command();
            if (bits & kStartsMatch) {
                step.startsMatch = true;
                step.seed = in.u32();
            }
            message.steps.push_back(step);
        }
        message.acked = in.u32();
        break;
    }
    case Type::Played:
        message.step = in.u32();
        message.known = in.u32();
        message.acked = in.u32();
        break;
    case Type::Desync:
    case Type::End:
    case Type::Resync:
        message.step = in.u32();
        break;
    case Type::Hash:
        message.step = in.u32();
        message.hash = in.u64();
        break;
    case Type::Query:
        message.protocol = in.u16();
        message.query = in.byte();
        // Relies on asksLeaderboard being the lowest question and asksFetch the highest; a
        // question added outside them needs this range widened.
        if (!in.failed && (message.query < asksLeaderboard || message.query > asksFetch)) {
            why = "a Query of unknown question " + std::to_string(message.query);
            return false;
        }
        message.count = in.byte();
        if (!in.failed && message.count > net::maximumAnswerRows) {
            why = "a Query of " + std::to_string(message.count) + " rows, more than " +
                std::to_string(net::maximumAnswerRows);
            return false;
        }
        message.number = in.u64();
        message.player = in.text(net::maximumPlayerBytes);
        break;
    case Type::Standing:
        message.number = in.u64();
        message.sides[0] = in.side(false);
        message.games = in.u64();
        message.wins = in.u64();
        if (!in.failed && message.wins > message.games) {
            why = "a Standing with more wins than games";
            return false;
        }
        break;
    case Type::MatchRow: {
        message.number = in.u64();
        const std::uint8_t rated = in.byte();
        // Only 0 and 1 are accepted, so a damaged byte is not quietly taken as unrated by the
        // comparison below.
        if (!in.failed && rated > 1) {
            why = "a MatchRow with rated " + std::to_string(rated);
            return false;
        }
        message.rated = rated == 1;
        message.startTime = static_cast<std::int64_t>(in.u64());
        message.endTime = static_cast<std::int64_t>(in.u64());
        message.winner = in.byte();
        // noneWon is the highest winner accepted, so a new outcome numbered above it would be
        // refused here.
        if (!in.failed && message.winner > noneWon) {
            why = "a MatchRow with winner " + std::to_string(message.winner);
            return false;
        }
        message.length = in.u64();
        message.recording = in.text(net::maximumRecordingNameBytes);
        message.sides[0] = in.side(true);
        message.sides[1] = in.side(true);
        break;
    }
    case Type::RecordChunk: {
        message.first = in.u32();
        const std::size_t count = in.u16();
        if (!in.failed && (count < 1 || count > net::maximumChunkBytes)) {
            why = "a RecordChunk of " + std::to_string(count) + " bytes (1 to " +
                std::to_string(net::maximumChunkBytes) + ")";
            return false;
        }
        // The string is built from a pointer and a length, so zero bytes in the chunk are kept.
        const std::string bytes = in.failed ? std::string() : in.raw(count);
        message.chunk.assign(bytes.begin(), bytes.end());
        break;
    }
    case Type::AnswerEnd:
        message.number = in.u64();
        break;
    }

    // The order of these tests picks the reason given. A text that is too long also sets failed,
    // so badLength must be asked first or it would be reported as cut short; bytes left over mean
    // something only once every field has been read.
    if (in.badValue) {
        why = "a " + name + " message with a rating out of range";
        return false;
    }
    if (in.badLength) {
        why = "a " + name + " message with a text longer than allowed";
        return false;
    }
    if (in.failed) {
        why = "a " + name + " message of " + std::to_string(size) + " bytes is cut short";
        return false;
    }
    // The size must match exactly, so a field added to only one of the two switches makes decode
    // refuse the message, either as cut short or as having bytes too many.
    if (in.left != 0) {
        why = "a " + name + " message with " + std::to_string(in.left) + " bytes too many";
        return false;
    }
    return true;
}
