// FNV-1a over the bytes a test draws: the digest tests hold a line's exact output in one word.
#pragma once

#include <cstddef>
#include <cstdint>

struct digest {
    std::uint64_t h = 0xCBF29CE484222325u;
    void bytes(const void* p, std::size_t n) {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 0x100000001B3u;
    }
    void word(std::uint64_t w) { bytes(&w, sizeof w); }
};
