#include "server/SystemRandom.h"

#include <sodium.h>

bool SystemRandom::ready(std::string& why)
{
    // 0 the first time, 1 once ready already, -1 when the system's generator cannot be used.
    if (sodium_init() < 0) {
        why = "cannot use the system's random generator";
        return false;
    }
    return true;
}

std::uint64_t SystemRandom::token()
{
    std::uint64_t value = 0;
    while (value == 0)
        randombytes_buf(&value, sizeof(value));
    return value;
}

std::uint32_t SystemRandom::seed()
{
    return randombytes_random();
}
