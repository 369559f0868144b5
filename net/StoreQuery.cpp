/*
 * Puts one query to a server over a connection of its own and gathers the reply, blocking the
 * caller until it ends, fails or times out. ask runs the event loop and passes each decoded
 * message to take, which checks it against the query and what the answer already holds before
 * adding it. take keeps no state of its own, so the same query and answer must go into every call
 * for one reply. After a failure the answer may still hold the part that came before it.
 */
#include "net/StoreQuery.h"

#include <chrono>
#include <memory>

#include "net/NetEndpoint.h"
#include "net/NetProtocol.h"

namespace {

// The asker tells the server how many chunks it got after every this many, so that the server sends more.
const std::uint32_t kChunksPerReport = net::fetchWindowChunks / 2;

// A steady clock, so that setting the system's time can't stretch or cut the wait.
double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

bool StoreQuery::take(const NetMessage& query, const NetMessage& message, Answer& answer, bool& done,
                      std::string& why)
{
    using Type = NetMessage::Type;
    done = false;
    const bool fetch = query.query == NetMessage::asksFetch;
    if (message.type == Type::Refuse) {
        why = "the server refused: " + message.reason;
        return false;
    }
    // The end counts bytes for a fetch and rows otherwise: after 3 rows only an end with number 3
    // is accepted.
    if (message.type == Type::AnswerEnd) {
        const std::uint64_t count = fetch ? answer.bytes.size() : answer.rows.size();
        if (message.number != count) {
            why = "the server's answer ends after " + std::to_string(message.number) + " of what came as " +
                std::to_string(count);
            return false;
        }
        done = true;
        return true;
    }
    const Type expected = query.query == NetMessage::asksLeaderboard ? Type::Standing
        : query.query == NetMessage::asksHistory                    ? Type::MatchRow
                                                                    : Type::RecordChunk;
    if (message.type != expected) {
        why = std::string("the server sent a ") + NetMessage::typeName(message.type) + " message in its answer";
        return false;
    }
    // A chunk must start just where the bytes held end: with 1000 held, first must be 1000, so a
    // gap or a repeat fails. The size is checked before the insert, so the answer never outgrows
    // its limit.
    if (fetch) {
        if (message.first != answer.bytes.size() ||
            answer.bytes.size() + message.chunk.size() > net::maximumRecordingBytes) {
            why = "the server sent a recording's bytes out of order or too many";
            return false;
        }
        answer.bytes.insert(answer.bytes.end(), message.chunk.begin(), message.chunk.end());
        return true;
    }
    if (answer.rows.size() >= query.count) {
        why = "the server sent more rows than asked for";
        return false;
    }
    answer.rows.push_back(message);
    return true;
}

bool StoreQuery::ask(const std::string& address, std::uint16_t port, NetMessage query, Answer& answer,
                     std::string& why)
{
    query.type = NetMessage::Type::Query;
    query.protocol = net::protocolVersion;
    answer = Answer();
    std::unique_ptr<NetEndpoint> link = NetEndpoint::connect(address, port, why);
    if (link == nullptr)
        return false;
    // One deadline covers connecting and the whole answer; messages that arrive don't extend it.
    const double deadline = steadySeconds() + net::querySeconds;
    std::uint32_t chunks = 0;
    bool connected = false;
    NetEndpoint::Event event;
    while (steadySeconds() < deadline) {
        if (!link->poll(event, 50))
            continue;
        if (event.kind == NetEndpoint::Event::Kind::Connected) {
            connected = true;
            link->send(event.peer, NetMessage::encode(query));
            link->flush();
            continue;
        }
        if (event.kind == NetEndpoint::Event::Kind::Disconnected) {
            why = connected ? "the server closed the connection before its answer was whole"
                            : "no answer from " + address + ":" + std::to_string(port);
            return false;
        }
        NetMessage message;
        // decode writes its fault into why, which then becomes the tail of the full line.
        if (!NetMessage::decode(event.bytes.data(), event.bytes.size(), message, why)) {
            why = "the server sent " + why;
            return false;
        }
        bool done = false;
        if (!take(query, message, answer, done, why))
            return false;
        if (done) {
            // The flush sends the goodbye before link is destroyed on return.
            link->disconnect(event.peer);
            link->flush();
            return true;
        }
        // Only chunks that take accepted are counted. The report carries the running total, not
        // the number since the last one: if kChunksPerReport were 8, step would be 8, then 16.
        if (message.type == NetMessage::Type::RecordChunk && ++chunks % kChunksPerReport == 0) {
            NetMessage got;
            got.type = NetMessage::Type::Played;
            got.step = chunks;
            link->send(event.peer, NetMessage::encode(got));
            link->flush();
        }
    }
    why = connected ? "the answer took longer than " + std::to_string(static_cast<int>(net::querySeconds)) + " s"
                    : "no answer from " + address + ":" + std::to_string(port);
    return false;
}
