// Arbitrary bytes as a network message: the codec never crashes, a refused message is told by a phrase, and a message
// it reads is exactly what the encoder writes for it, byte for byte.
#include <cmath>
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "net/NetMessage.h"
#include "net/NetProtocol.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    NetMessage message;
    std::string why;
    if (!NetMessage::decode(data, size, message, why)) {
        FUZZ_CHECK(!why.empty());
        FUZZ_CHECK(why.compare(0, 2, "a ") == 0 || why.compare(0, 3, "an ") == 0);
        return 0;
    }
    FUZZ_CHECK(size <= net::maximumMessageBytes);
    FUZZ_CHECK(message.program.size() <= net::maximumNameBytes);
    FUZZ_CHECK(message.files.size() <= static_cast<std::size_t>(net::maximumHandshakeFiles));
    FUZZ_CHECK(message.reason.size() <= net::maximumReasonBytes);
    FUZZ_CHECK(message.steps.size() <= static_cast<std::size_t>(net::maximumStepsPerMessage));
    FUZZ_CHECK(message.player.size() <= net::maximumPlayerBytes);
    FUZZ_CHECK(message.count <= net::maximumAnswerRows);
    FUZZ_CHECK(message.chunk.size() <= net::maximumChunkBytes);
    FUZZ_CHECK(message.recording.size() <= net::maximumRecordingNameBytes);
    for (const NetMessage::Side& side : message.sides)
        FUZZ_CHECK(side.name.size() <= net::maximumShownNameBytes && std::isfinite(side.ratingAfter) &&
                   std::isfinite(side.deviationBefore));
    FUZZ_CHECK(message.earlier.size() < net::unacknowledgedCommands);
    const std::vector<std::uint8_t> again = NetMessage::encode(message);
    FUZZ_CHECK(again.size() == size);
    FUZZ_CHECK(std::equal(again.begin(), again.end(), data));
    return 0;
}
