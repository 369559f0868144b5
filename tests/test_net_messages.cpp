// The messages of a network match as bytes, the step authority that closes the steps, and which commands a team may
// send: every message survives its own bytes, every malformed input is refused with a phrase naming its fault.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/ActionCode.h"
#include "game/DesignFacts.h"
#include "net/NetMessage.h"
#include "net/NetProtocol.h"
#include "net/StepAuthority.h"
#include "net/StoreQuery.h"
#include "net/TeamCommands.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Type = NetMessage::Type;

// Builds a command that counts as sent. The code is narrowed to 16 bits, the width it has in a
// message, so values passed here must fit that range. A TeamCommand built without this helper
// stands for no command in the step tests.
NetMessage::TeamCommand given(int code, std::uint32_t id)
{
    NetMessage::TeamCommand command;
    command.given = true;
    command.code = static_cast<std::int16_t>(code);
    command.id = id;
    return command;
}

// A filled-in Hello that other cases start from or spoil. The three file hashes are a full 64-bit
// value, a small one and zero, so a hash shortened to 32 bits would show in the comparison.
NetMessage hello()
{
    NetMessage message;
    message.type = Type::Hello;
    message.protocol = net::protocolVersion;
    message.program = "0.1.0";
    message.files = {{"unitconfig.txt", 0x0123456789abcdefull}, {"assetconfig.txt", 42}, {"heightmap.png", 0}};
    return message;
}

// Sets the type and leaves the other fields at their defaults. expectSame compares fields whatever
// the type, so a field that a type does not carry has to come back at the default a fresh
// NetMessage has.
NetMessage withType(Type type)
{
    NetMessage message;
    message.type = type;
    return message;
}

// One message of every type, with fields at their edges where a type has them.
std::vector<std::pair<std::string, NetMessage>> everyType()
{
    std::vector<std::pair<std::string, NetMessage>> cases;
    cases.emplace_back("Hello", hello());
    NetMessage fullHello = hello();
    fullHello.program = std::string(net::maximumNameBytes, 'p');
    // Each list entry and text is at its own limit at the same time, so this case also checks that
    // a Hello with everything full still fits in maximumMessageBytes.
    fullHello.files.assign(static_cast<std::size_t>(net::maximumHandshakeFiles),
                           NetMessage::File{std::string(net::maximumNameBytes, 'f'), ~0ull});
    // All three flags are set together and must be accepted. The malformed inputs use 8 as a flag
    // byte that is refused, so a new flag taking that bit would need that case changed as well.
    fullHello.flags = NetMessage::watches | NetMessage::playsFast | NetMessage::playsOneMatch;
    fullHello.room = std::string(net::maximumRoomBytes, 'r');
    fullHello.token = ~0ull;
    cases.emplace_back("HelloAtItsLimits", fullHello);
    NetMessage emptyHello = withType(Type::Hello);
    cases.emplace_back("HelloOfNothing", emptyHello);
    // These are the teams a Welcome may name; team 3 is among the malformed inputs. The token
    // differs per team, so each of the three messages has its own value to bring back.
    for (std::uint8_t team : {std::uint8_t(0), std::uint8_t(1), std::uint8_t(2)}) {
        NetMessage welcome = withType(Type::Welcome);
        welcome.team = team;
        welcome.token = 0x0123456789abcdefull + team;
        cases.emplace_back("WelcomeTo" + std::to_string(team), welcome);
    }
    NetMessage refuse = withType(Type::Refuse);
    refuse.reason = std::string(net::maximumReasonBytes, 'r');
    cases.emplace_back("Refuse", refuse);
    NetMessage notice = withType(Type::Notice);
    notice.reason = "desync at step 120: blue differs from the server";
    cases.emplace_back("Notice", notice);
    NetMessage command = withType(Type::Command);
    // A negative code shows that the sign survives the 16 bits it travels in, and the id has its
    // top bit set to show that it is read back as unsigned.
    command.code = -2;
    command.id = 0xfedcba98u;
    cases.emplace_back("Command", command);
    NetMessage repeated = withType(Type::Command);
    repeated.code = FirstBlueCardCode;
    repeated.id = 40;
    // Ids 25 to 39 make fifteen earlier commands, the most a Command may hold beside its own,
    // which is id 40. The codes cycle through four cards by id % 4, so 25 gives the second card
    // and 28 the first.
    for (std::uint32_t id = 25; id < 40; ++id)
        repeated.earlier.push_back(given(FirstBlueCardCode + static_cast<int>(id % 4), id));
    cases.emplace_back("CommandWithEverythingUnacknowledged", repeated);
    NetMessage steps = withType(Type::Steps);
    // The four bytes all differ, so a byte lost, doubled or read from the wrong place changes the
    // number.
    steps.first = 0x01020304u;
    NetMessage::Step start;
    start.startsMatch = true;
    start.red = given(StartCode, 0);
    start.seed = 0xdeadbeefu;
    NetMessage::Step both;
    both.red = given(FirstRedCardCode, 7);
    both.blue = given(FirstBlueCardCode + 3, 0xffffffffu);
    NetMessage::Step blueOnly;
    blueOnly.blue = given(FirstBlueCardCode, 9);
    // The four steps cover the shapes a step takes: a match start with its seed, an empty step,
    // commands of both teams, and a command of blue alone. Since steps differ in what they hold,
    // reading one wrongly would also shift those after it.
    steps.steps = {start, NetMessage::Step(), both, blueOnly};
    steps.acked = 0x0a0b0c0du;
    cases.emplace_back("Steps", steps);
    NetMessage fullSteps = withType(Type::Steps);
    // Fills the message with the step that holds a command of each team, so that the step limit is
    // tested with more than empty steps and the result must still fit in maximumMessageBytes.
    fullSteps.steps.assign(static_cast<std::size_t>(net::maximumStepsPerMessage), both);
    cases.emplace_back("StepsAtTheirLimit", fullSteps);
    // These types are run through one loop with the largest 32-bit step. The type's own name
    // serves as the case name, which ties a failure to its type.
    for (Type type : {Type::Played, Type::Desync, Type::End, Type::Resync}) {
        NetMessage numbered = withType(type);
        numbered.step = 0xffffffffu;
        cases.emplace_back(NetMessage::typeName(type), numbered);
    }
    // Played carries two more numbers than its step, known and acked. Three different values make
    // a swap between them visible.
    NetMessage progress = withType(Type::Played);
    progress.step = 118;
    progress.known = 0xfffffffeu;
    progress.acked = 0x80000001u;
    cases.emplace_back("PlayedWithWhatItAcknowledges", progress);
    NetMessage hash = withType(Type::Hash);
    hash.step = 120;
    // The highest and the lowest bit are set, so a hash cut to either half, or passed through a
    // narrower type, would not compare equal.
    hash.hash = 0x8000000000000001ull;
    cases.emplace_back("Hash", hash);

    NetMessage query = withType(Type::Query);
    query.protocol = net::protocolVersion;
    query.query = NetMessage::asksHistory;
    query.count = net::maximumAnswerRows;
    query.number = ~0ull;
    query.player = std::string(net::maximumPlayerBytes, 'p');
    cases.emplace_back("QueryAtItsLimits", query);
    NetMessage fetch = withType(Type::Query);
    fetch.query = NetMessage::asksFetch;
    fetch.number = 12;
    cases.emplace_back("QueryToFetch", fetch);
    // One side shared by the Standing and MatchRow cases. The ratings are fractions that a double
    // holds exactly, because expectSame compares them with plain equality and no tolerance;
    // -1662.25 also shows that a negative rating is within the accepted range.
    NetMessage::Side side;
    side.key = std::string(32, '\xab');
    side.name = std::string(net::maximumShownNameBytes, 'n');
    side.ratingBefore = 1500.0;
    side.deviationBefore = 350.0;
    side.ratingAfter = -1662.25;
    side.deviationAfter = 290.5;
    NetMessage standing = withType(Type::Standing);
    standing.number = 100000;
    standing.sides[0] = side;
    // Before and after are made alike here, -1662.25 and 290.5, because expectSame compares both
    // pairs. The sides of the MatchRow below keep 1500 and 350 as their values before.
    standing.sides[0].ratingBefore = side.ratingAfter;
    standing.sides[0].deviationBefore = side.deviationAfter;
    // Wins equal to games is the edge that is still accepted. One win more than the games is
    // refused, as the malformed inputs show.
    standing.games = 7;
    standing.wins = 7;
    cases.emplace_back("Standing", standing);
    NetMessage row = withType(Type::MatchRow);
    row.number = 42;
    row.rated = true;
    // A negative start time shows that times are read back as signed numbers.
    row.startTime = -5;
    row.endTime = 1800000000;
    row.winner = NetMessage::secondWon;
    row.length = 5938;
    row.recording = std::string(net::maximumRecordingNameBytes, 'r');
    row.sides[0] = side;
    row.sides[1] = side;
    row.sides[1].key = std::string(32, '\0');
    row.sides[1].name = "b";
    cases.emplace_back("MatchRowAtItsLimits", row);
    NetMessage friendly = withType(Type::MatchRow);
    friendly.sides[0].key = std::string(32, '\1');
    friendly.sides[1].key = std::string(32, '\2');
    cases.emplace_back("MatchRowOfNothing", friendly);
    NetMessage chunk = withType(Type::RecordChunk);
    // The offset lies 1024 below the end of the 32-bit range, so a full chunk of 960 bytes still
    // ends at 0xffffffc0 without wrapping.
    chunk.first = 0xfffffc00u;
    chunk.chunk.assign(net::maximumChunkBytes, 0xee);
    cases.emplace_back("RecordChunkAtItsLimit", chunk);
    NetMessage end = withType(Type::AnswerEnd);
    end.number = net::maximumRecordingBytes;
    cases.emplace_back("AnswerEnd", end);
    return cases;
}

// Compares field by field, so a failure names the field that was lost. The list sizes are asserted
// before the lists are indexed, since a shorter list would be read past its end. A failed ASSERT
// leaves this function but not the test that called it. A field added to NetMessage needs a line
// here to be compared.
void expectSame(const NetMessage& expected, const NetMessage& got)
{
    EXPECT_EQ(expected.type, got.type);
    EXPECT_EQ(expected.protocol, got.protocol);
    EXPECT_EQ(expected.program, got.program);
    ASSERT_EQ(expected.files.size(), got.files.size());
    for (std::size_t i = 0; i < expected.files.size(); ++i) {
        EXPECT_EQ(expected.files[i].name, got.files[i].name);
        EXPECT_EQ(expected.files[i].hash, got.files[i].hash);
    }
    EXPECT_EQ(expected.flags, got.flags);
    EXPECT_EQ(expected.room, got.room);
    EXPECT_EQ(expected.token, got.token);
    EXPECT_EQ(expected.team, got.team);
    EXPECT_EQ(expected.reason, got.reason);
    EXPECT_EQ(expected.code, got.code);
    EXPECT_EQ(expected.id, got.id);
    EXPECT_EQ(expected.first, got.first);
    EXPECT_EQ(expected.step, got.step);
    EXPECT_EQ(expected.known, got.known);
    EXPECT_EQ(expected.acked, got.acked);
    EXPECT_EQ(expected.hash, got.hash);
    EXPECT_EQ(expected.query, got.query);
    EXPECT_EQ(expected.count, got.count);
    EXPECT_EQ(expected.player, got.player);
    EXPECT_EQ(expected.number, got.number);
    EXPECT_EQ(expected.games, got.games);
    EXPECT_EQ(expected.wins, got.wins);
    EXPECT_EQ(expected.rated, got.rated);
    EXPECT_EQ(expected.startTime, got.startTime);
    EXPECT_EQ(expected.endTime, got.endTime);
    EXPECT_EQ(expected.winner, got.winner);
    EXPECT_EQ(expected.length, got.length);
    EXPECT_EQ(expected.recording, got.recording);
    EXPECT_EQ(expected.chunk, got.chunk);
    for (int index = 0; index < 2; ++index) {
        EXPECT_EQ(expected.sides[index].key, got.sides[index].key) << "side " << index;
        EXPECT_EQ(expected.sides[index].name, got.sides[index].name) << "side " << index;
        EXPECT_EQ(expected.sides[index].ratingBefore, got.sides[index].ratingBefore) << "side " << index;
        EXPECT_EQ(expected.sides[index].deviationBefore, got.sides[index].deviationBefore) << "side " << index;
        EXPECT_EQ(expected.sides[index].ratingAfter, got.sides[index].ratingAfter) << "side " << index;
        EXPECT_EQ(expected.sides[index].deviationAfter, got.sides[index].deviationAfter) << "side " << index;
    }
    ASSERT_EQ(expected.earlier.size(), got.earlier.size());
    for (std::size_t i = 0; i < expected.earlier.size(); ++i) {
        EXPECT_EQ(expected.earlier[i].code, got.earlier[i].code) << "earlier " << i;
        EXPECT_EQ(expected.earlier[i].id, got.earlier[i].id) << "earlier " << i;
    }
    ASSERT_EQ(expected.steps.size(), got.steps.size());
    for (std::size_t i = 0; i < expected.steps.size(); ++i) {
        const NetMessage::Step& want = expected.steps[i];
        const NetMessage::Step& step = got.steps[i];
        EXPECT_EQ(want.startsMatch, step.startsMatch) << "step " << i;
        EXPECT_EQ(want.seed, step.seed) << "step " << i;
        // Runs the same three checks on red and then on blue. The pairs hold pointers into the two
        // steps, which outlive the loop, so no command is copied.
        for (auto pair : {std::make_pair(&want.red, &step.red), std::make_pair(&want.blue, &step.blue)}) {
            EXPECT_EQ(pair.first->given, pair.second->given) << "step " << i;
            EXPECT_EQ(pair.first->code, pair.second->code) << "step " << i;
            EXPECT_EQ(pair.first->id, pair.second->id) << "step " << i;
        }
    }
}

// Passes the vector on as a pointer and a length. For an empty vector the length is 0 and the
// pointer may be null, which decode has to take as an empty message.
bool decodes(const Bytes& bytes, NetMessage& message, std::string& why)
{
    return NetMessage::decode(bytes.data(), bytes.size(), message, why);
}

TEST(NetMessages, EveryTypeSurvivesItsOwnBytes)
{
    for (const auto& [name, message] : everyType()) {
        SCOPED_TRACE(name);
        const Bytes bytes = NetMessage::encode(message);
        // Asserted before decoding, since decode refuses anything above this size and the failure
        // would then point at the reader instead of the writer.
        ASSERT_LE(bytes.size(), net::maximumMessageBytes);
        NetMessage read;
        std::string why;
        ASSERT_TRUE(decodes(bytes, read, why)) << why;
        expectSame(message, read);
        // Encoding what was read must give the same bytes again. This would also catch a
        // difference in an encoded field that expectSame does not compare.
        EXPECT_EQ(bytes, NetMessage::encode(read));
    }
}

TEST(NetMessages, EveryMessageCutShortAnywhereIsRefused)
{
    for (const auto& [name, message] : everyType()) {
        const Bytes bytes = NetMessage::encode(message);
        // Starts at one byte because zero bytes have a phrase of their own, "an empty message",
        // and stops one short of the whole. Each prefix has to be reported as cut short and not as
        // some other fault, so a reader must not judge a value whose bytes have not arrived.
        for (std::size_t length = 1; length < bytes.size(); ++length) {
            SCOPED_TRACE(name + " cut to " + std::to_string(length) + " bytes");
            const Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
            NetMessage read;
            std::string why;
            ASSERT_FALSE(decodes(cut, read, why));
            EXPECT_NE(why.find(" is cut short"), std::string::npos) << why;
            EXPECT_NE(why.find(NetMessage::typeName(message.type)), std::string::npos) << why;
        }
    }
}

// The two directions treat a limit differently: encode drops what is over it and still gives a
// readable message, while decode refuses an oversized input. A caller that hands over too much
// therefore loses the surplus without an error from encode.
TEST(NetMessages, EncodeCutsWhatIsLongerThanItsLimits)
{
    NetMessage tooLong = hello();
    tooLong.program = std::string(net::maximumNameBytes + 10, 'x');
    tooLong.files.assign(static_cast<std::size_t>(net::maximumHandshakeFiles + 3), NetMessage::File{"a", 1});
    NetMessage read;
    std::string why;
    ASSERT_TRUE(decodes(NetMessage::encode(tooLong), read, why)) << why;
    EXPECT_EQ(std::string(net::maximumNameBytes, 'x'), read.program);
    // Eleven files go in and eight come out. The count byte must be the shortened count too, or
    // decoding would refuse the message.
    EXPECT_EQ(static_cast<std::size_t>(net::maximumHandshakeFiles), read.files.size());

    NetMessage steps = withType(Type::Steps);
    steps.steps.assign(static_cast<std::size_t>(net::maximumStepsPerMessage + 1), NetMessage::Step());
    ASSERT_TRUE(decodes(NetMessage::encode(steps), read, why)) << why;
    EXPECT_EQ(static_cast<std::size_t>(net::maximumStepsPerMessage), read.steps.size());

    // Of more earlier commands than a message holds, the newest are kept.
    NetMessage command = withType(Type::Command);
    command.id = 100;
    for (std::uint32_t id = 1; id <= 20; ++id)
        command.earlier.push_back(given(FirstBlueCardCode, id));
    ASSERT_TRUE(decodes(NetMessage::encode(command), read, why)) << why;
    // One place of unacknowledgedCommands is taken by the message's own command, which leaves
    // fifteen for the earlier ones. Of ids 1 to 20 the first five are dropped, so the list runs
    // from 6 to 20, still in order.
    ASSERT_EQ(net::unacknowledgedCommands - 1, read.earlier.size());
    EXPECT_EQ(6u, read.earlier.front().id);
    EXPECT_EQ(20u, read.earlier.back().id);
}

// One refused input: a name for the failure trace, the raw bytes, and the whole text decode must
// give as its reason. The text is compared exactly, so rewording a reason in decode means changing
// it here.
struct Malformed {
    std::string name;
    Bytes bytes;
    std::string phrase;
};

// A complete message with one byte left over. It has to be refused although all its fields can be
// read, so decode must check that it used up the whole input.
Bytes withTrailing(const NetMessage& message)
{
    Bytes bytes = NetMessage::encode(message);
    bytes.push_back(0);
    return bytes;
}

// A Steps message of count steps, each of one flag byte `bits` and nothing else.
Bytes stepsOf(int count, std::uint8_t bits)
{
    // Written by hand instead of through encode, which could not produce these faults. The bytes
    // are the type, the first step's number as four bytes with the lowest first, here 1, and the
    // count in one byte. Counts above 255 would not fit.
    Bytes bytes = {static_cast<std::uint8_t>(Type::Steps), 1, 0, 0, 0, static_cast<std::uint8_t>(count)};
    for (int i = 0; i < count; ++i)
        bytes.push_back(bits);
    return bytes;
}

// Builds the bad inputs in two ways. Most are bytes written out by hand, which fix the layout of a
// message as well as its checks; others are encoded first and then spoiled. A change to the order
// or width of a field has to be followed here.
std::vector<Malformed> malformedInputs()
{
    std::vector<Malformed> cases;
    cases.push_back({"empty", {}, "an empty message"});
    cases.push_back({"type 0", {0}, "a message of unknown type 0"});
    cases.push_back({"type 12", {12, 0, 0, 0, 0}, "a message of unknown type 12"});
    cases.push_back({"type 255", {255}, "a message of unknown type 255"});
    // A Hello begins with its type, two bytes of protocol and the length of the program name. The
    // promised text is really there, so the reason can be its length and not missing bytes.
    Bytes longProgram = {1, 1, 0, static_cast<std::uint8_t>(net::maximumNameBytes + 1)};
    longProgram.resize(longProgram.size() + net::maximumNameBytes + 1, 'x');
    longProgram.push_back(0);
    cases.push_back({"a program name too long", longProgram, "a Hello message with a text longer than allowed"});
    // Here the program name is empty and one file follows. The extra 8 bytes stand where the
    // file's hash would be, so the input does not end right after the name that is too long.
    Bytes longFile = {1, 1, 0, 0, 1, static_cast<std::uint8_t>(net::maximumNameBytes + 1)};
    longFile.resize(longFile.size() + net::maximumNameBytes + 1 + 8, 'x');
    cases.push_back({"a file name too long", longFile, "a Hello message with a text longer than allowed"});
    Bytes longReason = {3, static_cast<std::uint8_t>(net::maximumReasonBytes + 1)};
    longReason.resize(longReason.size() + net::maximumReasonBytes + 1, 'r');
    cases.push_back({"a refusal too long", longReason, "a Refuse message with a text longer than allowed"});
    // The bytes stop right after the count, yet the reason must be the count. It is therefore
    // checked before any file is read.
    cases.push_back({"nine files", {1, 1, 0, 0, 9}, "a Hello naming 9 files, more than 8"});
    cases.push_back({"255 files", {1, 1, 0, 0, 255}, "a Hello naming 255 files, more than 8"});
    cases.push_back({"Welcome to team 3", {2, 3}, "a Welcome to team 3"});
    cases.push_back({"a Hello with flag 8", {1, 1, 0, 0, 0, 8}, "a Hello with unknown flags 8"});
    cases.push_back({"a room too long",
                     [] {
                         // After the protocol come an empty program name, no files, no flags and
                         // then the room's length, 33, followed by that many letters.
                         Bytes bytes = {1, 1, 0, 0, 0, 0, 33};
                         bytes.resize(bytes.size() + 33, 'r');
                         return bytes;
                     }(),
                     "a Hello message with a text longer than allowed"});
    // A message without steps is as wrong as one with too many. The bounds 1 and 60 are part of
    // the expected text, so changing the step limit changes these phrases.
    cases.push_back({"Steps of 0 steps", stepsOf(0, 0), "a Steps message of 0 steps (1 to 60)"});
    cases.push_back({"Steps of 61 steps", stepsOf(61, 0), "a Steps message of 61 steps (1 to 60)"});
    cases.push_back({"a step flag 8", stepsOf(1, 8), "a step with unknown flags 8"});
    cases.push_back({"a step flag 128 after a good step",
                     [] {
                         // The first step is in order and the second is not, which shows that the
                         // flags are checked for steps after the first as well.
                         Bytes bytes = stepsOf(2, 0);
                         bytes.back() = 128;
                         return bytes;
                     }(),
                     "a step with unknown flags 128"});
    cases.push_back({"Steps promising two, holding one",
                     [] {
                         // Two steps make 6 + 2 = 8 bytes; with the last one removed, 7 remain,
                         // the number the reason has to give.
                         Bytes bytes = stepsOf(2, 0);
                         bytes.pop_back();
                         return bytes;
                     }(),
                     "a Steps message of 7 bytes is cut short"});
    NetMessage played = withType(Type::Played);
    cases.push_back({"a byte after Played", withTrailing(played), "a Played message with 1 bytes too many"});
    cases.push_back({"a byte after Hello", withTrailing(hello()), "a Hello message with 1 bytes too many"});
    NetMessage steps = withType(Type::Steps);
    steps.steps.resize(2);
    cases.push_back({"a byte after Steps", withTrailing(steps), "a Steps message with 1 bytes too many"});
    NetMessage hash = withType(Type::Hash);
    Bytes hashBytes = NetMessage::encode(hash);
    hashBytes.insert(hashBytes.end(), 3, 0);
    cases.push_back({"three bytes after Hash", hashBytes, "a Hash message with 3 bytes too many"});
    cases.push_back({"type 19", {19}, "a message of unknown type 19"});
    cases.push_back({"type 29", {29}, "a message of unknown type 29"});
    // A Query is its type, two bytes of protocol, the question, the row count, eight bytes of
    // number and the length of the player's text, 14 bytes with no player. Question 4 is the first
    // above the known ones tested here.
    cases.push_back({"a Query of question 4", {24, 2, 0, 4, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                     "a Query of unknown question 4"});
    // Four bytes are enough for this reason, so the question is judged as soon as it is read and
    // not after the rest has been found missing.
    cases.push_back({"a Query of question 0", {24, 2, 0, 0}, "a Query of unknown question 0"});
    cases.push_back({"a Query of 101 rows", {24, 2, 0, 1, 101, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                     "a Query of 101 rows, more than 100"});
    cases.push_back({"a Query naming a player too long",
                     [] {
                         Bytes bytes = {24, 2, 0, 2, 10, 0, 0, 0, 0, 0, 0, 0, 0, 97};
                         bytes.resize(bytes.size() + 97, 'p');
                         return bytes;
                     }(),
                     "a Query message with a text longer than allowed"});
    // Encode writes these values as they are, and decode is where they are turned away. The list
    // has not-a-number, both infinities and a finite value that is too large; a plain comparison
    // against bounds has to be written so that not-a-number fails it too.
    for (const double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e7}) {
        NetMessage standing = withType(Type::Standing);
        standing.sides[0].key = std::string(32, 'k');
        standing.sides[0].ratingAfter = bad;
        cases.push_back({"a Standing rated " + std::to_string(bad), NetMessage::encode(standing),
                         "a Standing message with a rating out of range"});
    }
    NetMessage cheat = withType(Type::Standing);
    cheat.games = 2;
    cheat.wins = 3;
    cases.push_back({"a Standing of more wins than games", NetMessage::encode(cheat),
                     "a Standing with more wins than games"});
    NetMessage row = withType(Type::MatchRow);
    Bytes rowBytes = NetMessage::encode(row);
    // Byte 9 is the rated flag: one byte of type and eight of number come before it. It takes 0 or
    // 1, so 2 is refused.
    rowBytes[9] = 2;
    cases.push_back({"a MatchRow rated 2", rowBytes, "a MatchRow with rated 2"});
    rowBytes = NetMessage::encode(row);
    // Byte 26 is the winner: 1 of type, 8 of number, 1 of rated and two times of 8 bytes each come
    // before it. The row is encoded afresh, since the spoiled rated byte would otherwise be
    // reported first.
    rowBytes[26] = 3;
    cases.push_back({"a MatchRow won by 3", rowBytes, "a MatchRow with winner 3"});
    cases.push_back({"a RecordChunk of no bytes", {27, 0, 0, 0, 0, 0, 0}, "a RecordChunk of 0 bytes (1 to 960)"});
    cases.push_back({"a RecordChunk of 961 bytes",
                     [] {
                         // The length takes two bytes, the lower first: 0x03c1 is 961, one more
                         // than a chunk may hold. The 961 bytes are supplied, so nothing is
                         // missing.
                         Bytes bytes = {27, 0, 0, 0, 0, 0xc1, 0x03};
                         bytes.resize(bytes.size() + 961, 1);
                         return bytes;
                     }(),
                     "a RecordChunk of 961 bytes (1 to 960)"});
    NetMessage end = withType(Type::AnswerEnd);
    cases.push_back({"a byte after AnswerEnd", withTrailing(end), "a AnswerEnd message with 1 bytes too many"});
    // Read as a Refuse, this would be an empty reason with many bytes left over. The expected text
    // speaks of the size instead, so the size is checked before the fields.
    Bytes huge(net::maximumMessageBytes + 1, 0);
    huge[0] = static_cast<std::uint8_t>(Type::Refuse);
    cases.push_back({"1025 bytes", huge, "a message of 1025 bytes, more than 1024"});
    // Exactly the largest size passes the size check and fails later. A Played is 1 byte of type
    // and three numbers of 4 bytes, 13 in all, so 1024 - 13 = 1011 bytes are left over.
    Bytes largest(net::maximumMessageBytes, 0);
    largest[0] = static_cast<std::uint8_t>(Type::Played);
    cases.push_back({"1024 bytes of a Played", largest, "a Played message with 1011 bytes too many"});
    Bytes manyEarlier = {static_cast<std::uint8_t>(Type::Command),
                         1,
                         0,
                         1,
                         0,
                         0,
                         0,
                         static_cast<std::uint8_t>(net::unacknowledgedCommands)};
    // Each earlier command takes 6 bytes, two of code and four of id. All sixteen are present, so
    // the count is what is wrong.
    manyEarlier.resize(manyEarlier.size() + 6 * net::unacknowledgedCommands, 0);
    cases.push_back(
        {"a Command with 16 earlier", manyEarlier, "a Command message with 16 earlier commands, more than 15"});
    // The first 8 bytes are the type, the code, the id and a count of two; one earlier command of
    // 6 bytes follows, which makes the 14 bytes named in the reason.
    Bytes earlierCut = {static_cast<std::uint8_t>(Type::Command), 1, 0, 1, 0, 0, 0, 2, 1, 0, 1, 0, 0, 0};
    cases.push_back(
        {"a Command promising two earlier, holding one", earlierCut, "a Command message of 14 bytes is cut short"});
    return cases;
}

TEST(NetMessages, MalformedInputsAreRefusedWithTheirReason)
{
    for (const Malformed& input : malformedInputs()) {
        SCOPED_TRACE(input.name);
        NetMessage read;
        std::string why;
        EXPECT_FALSE(decodes(input.bytes, read, why));
        EXPECT_EQ(input.phrase, why);
    }
}

TEST(NetMessages, NullDataIsAnEmptyMessage)
{
    NetMessage read;
    std::string why;
    // The length of 5 must not lead to a read through the null pointer.
    EXPECT_FALSE(NetMessage::decode(nullptr, 5, read, why));
    EXPECT_EQ("an empty message", why);
}

// What a store's asker takes from the server: only its answer's rows, at most those asked for, a recording's bytes in
// order, and an end that counts what came; anything else ends the answer with why.
TEST(StoreQuery, TakesOnlyTheAnswerItAskedFor)
{
    NetMessage board = withType(Type::Query);
    // The limit of two rows is what the case with three standings runs into.
    board.query = NetMessage::asksLeaderboard;
    board.count = 2;
    NetMessage fetch = withType(Type::Query);
    fetch.query = NetMessage::asksFetch;
    const NetMessage standing = withType(Type::Standing);
    NetMessage chunk = withType(Type::RecordChunk);
    chunk.chunk = {1, 2, 3};
    NetMessage later = chunk;
    // The first chunk holds bytes 0 to 2, so the next one has to begin at 3. The gap below begins
    // at 4 and leaves one byte out.
    later.first = 3;
    NetMessage gap = chunk;
    gap.first = 4;
    NetMessage end = withType(Type::AnswerEnd);
    NetMessage refusal = withType(Type::Refuse);
    refusal.reason = "no recording match-2.rec is here";
    // One exchange: the question, the messages that come back, and the number put in the closing
    // AnswerEnd. That number counts rows for a leaderboard and bytes for a recording, so two
    // chunks of three bytes end with 6.
    struct Case {
        const char* name;
        NetMessage query;
        std::vector<NetMessage> answer;
        std::uint64_t ends;
        // "" when the answer is whole; else the start of why it is refused.
        std::string refused;
    };
    const Case cases[] = {
        {"two rows and their end", board, {standing, standing}, 2, ""},
        {"no rows", board, {}, 0, ""},
        {"more rows than asked", board, {standing, standing, standing}, 3, "the server sent more rows than asked for"},
        {"an end that counts otherwise", board, {standing}, 2, "the server's answer ends after 2 of what came as 1"},
        {"a row of another answer", board, {withType(Type::MatchRow)}, 1,
         "the server sent a MatchRow message in its answer"},
        {"steps in an answer", board, {withType(Type::Steps)}, 1, "the server sent a Steps message in its answer"},
        {"a refusal", fetch, {refusal}, 0, "the server refused: no recording match-2.rec is here"},
        {"chunks in order", fetch, {chunk, later}, 6, ""},
        {"a chunk out of order", fetch, {chunk, gap}, 6, "the server sent a recording's bytes out of order"},
        {"a recording's end that counts otherwise", fetch, {chunk}, 4,
         "the server's answer ends after 4 of what came as 3"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        StoreQuery::Answer answer;
        std::string why;
        bool done = false;
        bool taken = true;
        std::vector<NetMessage> messages = test.answer;
        NetMessage last = end;
        last.number = test.ends;
        messages.push_back(last);
        // Feeds the messages one at a time, as they would arrive. The answer is kept between
        // calls, since take needs what came before to judge the next row, offset or count. The
        // loop stops at the first refusal or at the end, so in a refused answer the closing
        // message may not be reached.
        for (const NetMessage& message : messages) {
            taken = StoreQuery::take(test.query, message, answer, done, why);
            if (!taken || done)
                break;
        }
        if (test.refused.empty()) {
            // Both are needed: an answer whose messages were all accepted but which did not reach
            // its end is not whole.
            EXPECT_TRUE(taken && done) << why;
        } else {
            EXPECT_FALSE(taken);
            EXPECT_EQ(0u, why.find(test.refused)) << why;
        }
    }
}

TEST(StepAuthority, AStepCarriesAtMostOneCommandPerTeamOldestFirst)
{
    // The number is the seed; with no second argument the count of closed steps begins at 0.
    StepAuthority authority(1);
    ASSERT_TRUE(authority.submit(design::redTeam, given(FirstRedCardCode, 1)));
    ASSERT_TRUE(authority.submit(design::redTeam, given(FirstRedCardCode + 1, 2)));
    ASSERT_TRUE(authority.submit(design::blueTeam, given(FirstBlueCardCode + 2, 3)));
    ASSERT_TRUE(authority.submit(design::redTeam, given(FirstRedCardCode + 2, 4)));

    // Red has three commands waiting and blue has one. The first close takes the oldest of each,
    // ids 1 and 3, the second takes red's 2 alone and the third red's 4. One team's queue does not
    // hold up the other's.
    const NetMessage::Step first = authority.close();
    EXPECT_FALSE(first.startsMatch);
    EXPECT_TRUE(first.red.given && first.red.id == 1 && first.red.code == FirstRedCardCode);
    EXPECT_TRUE(first.blue.given && first.blue.id == 3 && first.blue.code == FirstBlueCardCode + 2);
    const NetMessage::Step second = authority.close();
    EXPECT_TRUE(second.red.given && second.red.id == 2);
    EXPECT_FALSE(second.blue.given);
    EXPECT_EQ(4u, authority.close().red.id);
    // With nothing waiting, a step is still closed and counted, which makes four.
    const NetMessage::Step empty = authority.close();
    EXPECT_FALSE(empty.red.given || empty.blue.given || empty.startsMatch);
    EXPECT_EQ(4u, authority.closed());
}

TEST(StepAuthority, AStartStepCarriesNothingElseAndWaitingCommandsFollowIt)
{
    // The second argument is the number of steps already closed, so the first close here gives
    // 101.
    StepAuthority authority(9, 100);
    ASSERT_TRUE(authority.submit(design::redTeam, given(FirstRedCardCode, 1)));
    ASSERT_TRUE(authority.submit(design::blueTeam, given(FirstBlueCardCode, 2)));
    // The start is asked for after both commands were queued and still goes ahead of them. They
    // are kept and come out together in the next step.
    authority.startMatch();

    const NetMessage::Step start = authority.close();
    EXPECT_EQ(101u, authority.closed());
    EXPECT_TRUE(start.startsMatch);
    EXPECT_TRUE(start.red.given);
    EXPECT_EQ(StartCode, start.red.code);
    EXPECT_FALSE(start.blue.given);
    EXPECT_EQ(1, authority.matches());

    const NetMessage::Step after = authority.close();
    EXPECT_FALSE(after.startsMatch);
    EXPECT_EQ(1u, after.red.id);
    EXPECT_EQ(2u, after.blue.id);

    authority.startMatch();
    const NetMessage::Step again = authority.close();
    EXPECT_TRUE(again.startsMatch);
    // The first match is started with StartCode and a later one with NewMatchCode, both in red's
    // place. Each start draws another seed.
    EXPECT_EQ(NewMatchCode, again.red.code);
    EXPECT_FALSE(again.blue.given);
    EXPECT_NE(start.seed, again.seed);
    EXPECT_EQ(2, authority.matches());
}

TEST(StepAuthority, EachTeamsQueueIsCappedAndFreedByClosing)
{
    StepAuthority authority(1);
    // Fills blue's queue with ids from 0 up. The next command is refused and not stored in place
    // of an older one, while red's queue still has room.
    for (std::size_t i = 0; i < net::queuedCommands; ++i)
        ASSERT_TRUE(authority.submit(design::blueTeam, given(FirstBlueCardCode, static_cast<std::uint32_t>(i))));
    EXPECT_FALSE(authority.submit(design::blueTeam, given(FirstBlueCardCode, 99)));
    EXPECT_TRUE(authority.submit(design::redTeam, given(FirstRedCardCode, 100)));
    EXPECT_FALSE(authority.submit(0, given(FirstRedCardCode, 101)));
    EXPECT_FALSE(authority.submit(3, given(FirstRedCardCode, 102)));

    // Closing takes out id 0 and frees one place, which id 200 fills. The queue is then full
    // again, so queuedCommands more closes empty it and the last of them brings 200.
    EXPECT_EQ(0u, authority.close().blue.id);
    EXPECT_TRUE(authority.submit(design::blueTeam, given(FirstBlueCardCode, 200)));
    std::uint32_t last = 0;
    for (std::size_t i = 0; i < net::queuedCommands; ++i)
        last = authority.close().blue.id;
    EXPECT_EQ(200u, last);
    EXPECT_FALSE(authority.close().blue.given);
}

// Collects the seeds of five matches from one authority. The second close puts an ordinary step
// between one start and the next.
std::vector<std::uint32_t> matchSeeds(std::uint32_t seed)
{
    StepAuthority authority(seed);
    std::vector<std::uint32_t> seeds;
    for (int match = 0; match < 5; ++match) {
        authority.startMatch();
        seeds.push_back(authority.close().seed);
        authority.close();
    }
    return seeds;
}

TEST(StepAuthority, TheSameSeedGivesTheSameMatchSeeds)
{
    EXPECT_EQ(matchSeeds(5), matchSeeds(5));
    EXPECT_NE(matchSeeds(5), matchSeeds(6));
}

// Checks the filter on what a team may send. The two card ranges do not end alike: LastRedCardCode
// is allowed for red, while blue stops at FirstBlueCardCode + 3 and LastBlueCardCode is refused.
// NewMatchCode is open to both teams, but team 0 may not give even that.
TEST(TeamCommands, ATeamMayGiveItsOwnCardsAndANewMatchOnly)
{
    struct Case {
        int team;
        int code;
        bool allowed;
    };
    const int red = design::redTeam;
    const int blue = design::blueTeam;
    const Case cases[] = {
        {red, FirstRedCardCode, true},
        {red, LastRedCardCode, true},
        {red, RedKeyFiveCode, false},
        {red, FirstBlueCardCode, false},
        {red, NewMatchCode, true},
        {red, StartCode, false},
        {red, ClearCode, false},
        {red, RedExtraCode, false},
        {red, GodModeCode, false},
        {red, RedComputerCode, false},
        {red, NoCode, false},
        {red, -1, false},
        {blue, FirstBlueCardCode, true},
        {blue, FirstBlueCardCode + 3, true},
        {blue, LastBlueCardCode, false},
        {blue, FirstRedCardCode, false},
        {blue, NewMatchCode, true},
        {blue, BlueExtraCode, false},
        {blue, BlueComputerCode, false},
        {blue, StartCode, false},
        {0, NewMatchCode, false},
        {0, FirstRedCardCode, false},
        {3, FirstBlueCardCode, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.allowed, net::teamMayGive(c.team, c.code)) << "team " << c.team << ", code " << c.code;
}

// A card key is turned into a place in its hand and then into the own team's card at that place:
// red pressing FirstBlueCardCode + 1 gets FirstRedCardCode + 1. Other keys give NoCode, including
// NewMatchCode, which a team may send but which is no card.
TEST(TeamCommands, EitherHandsCardKeysPlayTheOwnTeamsCardOfThatPlace)
{
    struct Case {
        int team;
        int key;
        int command;
    };
    const int red = design::redTeam;
    const int blue = design::blueTeam;
    const Case cases[] = {
        {red, FirstRedCardCode, FirstRedCardCode},
        {red, LastRedCardCode, LastRedCardCode},
        {red, FirstBlueCardCode + 1, FirstRedCardCode + 1},
        {red, FirstBlueCardCode + 3, LastRedCardCode},
        {blue, FirstRedCardCode, FirstBlueCardCode},
        {blue, FirstRedCardCode + 2, FirstBlueCardCode + 2},
        {blue, FirstBlueCardCode + 3, FirstBlueCardCode + 3},
        {red, RedKeyFiveCode, NoCode},
        {blue, LastBlueCardCode, NoCode},
        {red, NewMatchCode, NoCode},
        {blue, StartCode, NoCode},
        {blue, NoCode, NoCode},
    };
    for (const Case& c : cases) {
        const int command = net::ownCardCommand(c.team, c.key);
        EXPECT_EQ(c.command, command) << "team " << c.team << ", key " << c.key;
        // Ties the two functions together: a command made from a key must be one that teamMayGive
        // lets through for the same team, or the player's own card would be refused.
        if (command != NoCode)
            EXPECT_TRUE(net::teamMayGive(c.team, command));
    }
}

}  // namespace
