#pragma once
// Image data streams built byte by byte: plain bitmap files with chosen header values, plain and
// compressed all-black pictures, and image-list streams of many such pictures or of empty items.
#include "platform/rtl/Filer.h"
#include "platform/rtl/Streams.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace imagestreams {

// A plain bitmap file with the given header values and `dataBytes` bytes of pixels.
inline std::vector<Byte> BitmapFile(std::int32_t w, std::int32_t h, int bits, int dataBytes)
{
    std::vector<Byte> f(54 + size_t(dataBytes));
    auto put = [&](size_t at, auto v) { std::memcpy(&f[at], &v, sizeof v); };
    f[0] = 'B';
    f[1] = 'M';
    put(2, std::uint32_t(f.size()));
    put(10, std::uint32_t(54));
    put(14, std::uint32_t(40));
    put(18, w);
    put(22, h);
    put(26, std::uint16_t(1));
    put(28, std::uint16_t(bits));
    return f;
}

// A compressed 1-bit picture of w x h pixels, all of colour 0: its plain data (the property's
// length and a bitmap file) coded in one-byte blocks, the header as a literal, the rows as runs.
inline std::vector<Byte> CompressedMonochrome(int w, int h)
{
    const int row = ((w + 31) / 32) * 4;
    std::vector<Byte> file = BitmapFile(w, h, 1, 0);
    const std::uint32_t length = std::uint32_t(file.size()) + std::uint32_t(row) * std::uint32_t(h);
    std::vector<Byte> head(4 + file.size());
    std::memcpy(head.data(), &length, 4);
    std::copy(file.begin(), file.end(), head.begin() + 4);
    // The 10-byte header first, filled in once the runs' size is known.
    std::vector<Byte> body(10);
    for (size_t at = 0; at < head.size(); at += 127) {
        const size_t n = std::min<size_t>(127, head.size() - at);
        body.push_back(Byte(0x80 | n));
        for (size_t i = 0; i < n; ++i)
            body.push_back(head[at + i]);
    }
    for (std::int64_t left = std::int64_t(row) * h; left > 0; left -= 127) {
        body.push_back(Byte(std::min<std::int64_t>(127, left)));
        body.push_back(0);
    }
    const std::uint32_t size = std::uint32_t(body.size() - 10);
    std::memcpy(&body[0], &size, 4);
    std::memcpy(&body[4], "XDBM", 4);
    body[8] = 1;
    return body;
}

// A plain (uncompressed) 1-bit picture of w x h pixels, all of colour 0: the property's length
// and a bitmap file. Eight pixels a byte: the most a plain picture stands for.
inline std::vector<Byte> PlainMonochrome(int w, int h)
{
    const int row = ((w + 31) / 32) * 4;
    const std::vector<Byte> file = BitmapFile(w, h, 1, row * h);
    std::vector<Byte> data(4 + file.size());
    const std::uint32_t length = std::uint32_t(file.size());
    std::memcpy(data.data(), &length, 4);
    std::copy(file.begin(), file.end(), data.begin() + 4);
    return data;
}

// An image-list stream of `items` items, each the given picture data, for a list of `side` x
// `side` images.
inline std::vector<Byte> ListOfPictureData(int side, int items, const std::vector<Byte>& image)
{
    rtl::TMemoryStream stream;
    {
        rtl::TWriter writer(&stream, 4096);
        writer.WriteString("Width");
        writer.WriteInteger(side);
        writer.WriteString("Height");
        writer.WriteInteger(side);
        writer.WriteString("ImageInfo");
        writer.WriteInteger(items);
        for (int i = 0; i < items; ++i) {
            writer.WriteString("Image");
            writer.WriteString(std::string(image.begin(), image.end()));
            writer.WriteString("");
        }
        writer.WriteString("");
    }
    return stream.Bytes();
}

// An image-list stream of `items` items, each a compressed all-black 1-bit picture of w x h
// pixels, for a list of `side` x `side` images.
inline std::vector<Byte> ListOfPictures(int side, int items, int w, int h)
{
    return ListOfPictureData(side, items, CompressedMonochrome(w, h));
}

// The bytes followed by `count` zero bytes: a list inside a larger stream (a form with more
// components after it).
inline std::vector<Byte> Padded(std::vector<Byte> bytes, std::size_t count)
{
    bytes.resize(bytes.size() + count, 0);
    return bytes;
}

// An image-list stream whose ImageInfo declares `items` items, each only its closing empty name.
inline std::vector<Byte> ListOfEmptyItems(int items)
{
    rtl::TMemoryStream stream;
    {
        rtl::TWriter writer(&stream, 4096);
        writer.WriteString("ImageInfo");
        writer.WriteInteger(items);
        for (int i = 0; i < items; ++i)
            writer.WriteString("");
        writer.WriteString("");
    }
    return stream.Bytes();
}

} // namespace imagestreams
