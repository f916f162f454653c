// What the digest tests share: FNV-1a over the bytes a test draws, which holds a line's exact
// output in one word, and the seeded numbers the lines are made of.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "geometry/point.h"

struct digest {
    std::uint64_t h = 0xCBF29CE484222325u;
    void bytes(const void* p, std::size_t n) {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 0x100000001B3u;
    }
    void word(std::uint64_t w) { bytes(&w, sizeof w); }
};

// splitmix64: the same numbers everywhere, unlike the standard distributions.
class generator {
public:
    explicit generator(std::uint64_t seed) : s_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (s_ += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    double uniform(double lo, double hi) { return lo + (hi - lo) * unit(); }
    bool chance(double p) { return unit() < p; }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    // A unit vector in a random direction, by rejection and a square root only.
    meshpanel::Vec2 direction() {
        for (;;) {
            const double x = uniform(-1, 1), y = uniform(-1, 1), q = x * x + y * y;
            if (q > 0.01 && q <= 1) return meshpanel::Vec2{x / std::sqrt(q), y / std::sqrt(q)};
        }
    }

private:
    std::uint64_t s_;
};
