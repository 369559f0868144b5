#pragma once

#include <cstdint>

// Reading the fixed-width numbers of picture and model headers: BMP and the model formats store them little-endian,
// PNG big-endian. Every caller has checked that the bytes lie inside its buffer.

inline std::uint32_t littleEndian16(const unsigned char* at)
{
    return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8);
}

inline std::uint32_t littleEndian32(const unsigned char* at)
{
    return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
        (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

inline std::uint32_t bigEndian32(const unsigned char* at)
{
    return (static_cast<std::uint32_t>(at[0]) << 24) | (static_cast<std::uint32_t>(at[1]) << 16) |
        (static_cast<std::uint32_t>(at[2]) << 8) | static_cast<std::uint32_t>(at[3]);
}
