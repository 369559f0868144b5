/*
 * Converts BMP bytes into a simpler form, chosen in of from the parsed header. Masked 16- and
 * 32-bit pixels are unpacked into bytes in blue, green, red order, with alpha last when there is a
 * mask for it. Other files with a later info header are copied with that header cut to 40 bytes.
 * Everything else gives a default BmpRewrite.
 */
#include "render/BmpRewrite.h"

#include <cstdint>
#include <cstring>

#include "render/BmpHeader.h"
#include "render/ByteOrder.h"

namespace {

// One colour mask: where its lowest bit lies and the largest value it holds.
struct Channel {
    std::uint32_t mask = 0;
    std::uint32_t shift = 0;
    std::uint32_t largest = 0;
};

Channel channelOf(std::uint32_t mask)
{
    Channel channel;
    channel.mask = mask;
    // Mask 0x07E0 moves down five times to 0x3F, so shift is 5 and largest 63. The test for 0 ends
    // the loop for an empty mask, whose largest stays 0.
    while (mask != 0 && (mask & 1u) == 0) {
        mask >>= 1;
        ++channel.shift;
    }
    channel.largest = mask;
    return channel;
}

// The channel's value stretched to 0..255, rounded, so that a 5-bit 31 becomes 255; an absent channel is 0.
unsigned char scaled(std::uint32_t pixel, const Channel& channel)
{
    if (channel.largest == 0)
        return 0;
    // The product needs 64 bits, since a mask may span all 32. Adding half the divisor rounds: 16
    // of 31 gives (4080 + 15) / 31 = 132.
    const std::uint64_t value = (pixel & channel.mask) >> channel.shift;
    return static_cast<unsigned char>((value * 255 + channel.largest / 2) / channel.largest);
}

BmpRewrite unpackMasked(const unsigned char* bytes, const BmpHeader& header)
{
    Channel channels[4];
    // Without stored masks the fixed layouts apply: 8 bits a colour in 32-bit pixels, 5 in 16-bit
    // ones. Alpha keeps its empty mask, so the result has three channels.
    if (header.compression == BmpHeader::kUncompressed) {
        const bool wide = header.bitsPerPixel == 32;
        channels[0] = channelOf(wide ? 0x00FF0000u : 0x7C00u);
        channels[1] = channelOf(wide ? 0x0000FF00u : 0x03E0u);
        channels[2] = channelOf(wide ? 0x000000FFu : 0x001Fu);
    } else {
        // The masks start at byte 54 of the file, whether they follow a 40-byte header or lie
        // inside a later one.
        const unsigned char* masks = bytes + BmpHeader::kFileHeader + BmpHeader::kMasksInInfo;
        for (std::size_t i = 0; i < header.maskCount(); ++i)
            channels[i] = channelOf(littleEndian32(masks + 4 * i));
    }
    const Channel& red = channels[0];
    const Channel& green = channels[1];
    const Channel& blue = channels[2];
    const Channel& alpha = channels[3];

    BmpRewrite rewrite;
    rewrite.form = BmpRewrite::Form::Pixels;
    rewrite.width = static_cast<int>(header.width);
    rewrite.height = static_cast<int>(header.height < 0 ? -header.height : header.height);
    rewrite.channels = alpha.mask != 0 ? 4 : 3;
    rewrite.bytes.assign(static_cast<std::size_t>(rewrite.width) * static_cast<std::size_t>(rewrite.height) *
                             static_cast<std::size_t>(rewrite.channels),
                         0);
    const std::size_t bytesPerPixel = header.bitsPerPixel / 8;
    const std::size_t rowBytes = static_cast<std::size_t>(header.rowBytes());
    unsigned char* out = rewrite.bytes.data();
    for (int row = 0; row < rewrite.height; ++row) {
        // Row 0 of the result is the bottom row, which a top-down file stores last.
        const int fileRow = header.height < 0 ? rewrite.height - 1 - row : row;
        // Each row is located by its padded length, which passes over the padding: three 16-bit
        // pixels fill 6 of 8 bytes. The output rows are packed without any.
        const unsigned char* in = bytes + header.pixelOffset + static_cast<std::size_t>(fileRow) * rowBytes;
        for (int column = 0; column < rewrite.width; ++column, in += bytesPerPixel) {
            const std::uint32_t pixel = bytesPerPixel == 4 ? littleEndian32(in) : littleEndian16(in);
            *out++ = scaled(pixel, blue);
            *out++ = scaled(pixel, green);
            *out++ = scaled(pixel, red);
            if (rewrite.channels == 4)
                *out++ = scaled(pixel, alpha);
        }
    }
    return rewrite;
}

// The file header, the first 40 bytes of the info header, then everything after the info header, with the offsets
// and sizes moved back by the bytes cut.
BmpRewrite withShortHeader(const unsigned char* bytes, std::size_t size, const BmpHeader& header)
{
    const std::size_t cut = header.infoSize - BmpHeader::kWindowsInfoHeader;
    const std::size_t kept = BmpHeader::kFileHeader + BmpHeader::kWindowsInfoHeader;
    BmpRewrite rewrite;
    rewrite.form = BmpRewrite::Form::ShortHeader;
    // This cannot wrap: kept + cut is 14 + infoSize, which BmpHeader::read has checked against
    // size.
    const std::size_t rest = size - kept - cut;
    rewrite.bytes.resize(kept + rest, 0);
    std::memcpy(rewrite.bytes.data(), bytes, kept);
    std::memcpy(rewrite.bytes.data() + kept, bytes + kept + cut, rest);
    auto put32 = [&rewrite](std::size_t at, std::size_t value) {
        for (int i = 0; i < 4; ++i)
            rewrite.bytes[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
    };
    // The file size, the pixel offset and the header's own size must match the shorter layout. A
    // 124-byte header loses 84 bytes, so a pixel offset of 138 becomes 54.
    put32(2, rewrite.bytes.size());
    put32(10, header.pixelOffset - cut);
    put32(BmpHeader::kFileHeader, BmpHeader::kWindowsInfoHeader);
    return rewrite;
}

}  // namespace

BmpRewrite BmpRewrite::of(const unsigned char* bytes, std::size_t size)
{
    BmpHeader header;
    if (!BmpHeader::read(bytes, size, header))
        return BmpRewrite();
    // Tested first because a later header can pass both tests, and shortening it would cut off the
    // masks stored after its first 40 bytes.
    if (header.hasMaskedPixels())
        return unpackMasked(bytes, header);
    // An offset at or past the headers' end is at least as large as the cut, so moving it back
    // cannot wrap.
    if (header.hasLaterInfoHeader() && header.pixelOffset >= header.headersEnd() && header.pixelOffset <= size)
        return withShortHeader(bytes, size, header);
    return BmpRewrite();
}
