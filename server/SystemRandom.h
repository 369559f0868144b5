#pragma once

#include <cstdint>
#include <string>

// Secrets from the operating system's cryptographic generator (libsodium's randombytes): seat tokens and match seeds,
// none of which tells anything of another. They are never written to a log.
class SystemRandom {
public:
    // Readies the generator; false, with why set, when the system gives none (then nothing may be drawn).
    static bool ready(std::string& why);
    // A seat token: 64 random bits, never 0, which means no token.
    static std::uint64_t token();
    // A match seed: 32 random bits.
    static std::uint32_t seed();
};
