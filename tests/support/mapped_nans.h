// Arrays of gigabytes of NaNs for tests that index past 2^29 or 2^30 elements: one 64 MiB
// block of NaNs mapped again and again, then a private block at the end, which the test may
// write, so that little memory is really used. Needs a 64-bit address space.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>

template <class T>
class mapped_nans {
public:
    explicit mapped_nans(std::size_t count) {
        const std::size_t blocks = (count * sizeof(T) + block - 1) / block;
        size_ = blocks * block;
        const int fd = memfd_create("nans", 0);
        if (fd < 0) return;
        void* nans = ftruncate(fd, static_cast<off_t>(block)) == 0
                         ? mmap(nullptr, block, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                         : MAP_FAILED;
        void* whole = mmap(nullptr, size_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (nans != MAP_FAILED && whole != MAP_FAILED) {
            std::fill_n(static_cast<T*>(nans), block / sizeof(T), std::numeric_limits<T>::quiet_NaN());
            char* const base = static_cast<char*>(whole);
            bool mapped = true;
            for (std::size_t k = 0; k + 1 < blocks; ++k)
                mapped = mapped &&
                         mmap(base + k * block, block, PROT_READ, MAP_SHARED | MAP_FIXED, fd, 0) != MAP_FAILED;
            char* const last = base + (blocks - 1) * block;
            mapped = mapped && mmap(last, block, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED,
                                    -1, 0) != MAP_FAILED;
            if (mapped) {
                std::memcpy(last, nans, block);
                base_ = reinterpret_cast<T*>(base);
            }
        }
        if (nans != MAP_FAILED) munmap(nans, block);
        if (!base_ && whole != MAP_FAILED) munmap(whole, size_);
        close(fd);
    }
    ~mapped_nans() {
        if (base_) munmap(base_, size_);
    }
    mapped_nans(const mapped_nans&) = delete;
    mapped_nans& operator=(const mapped_nans&) = delete;

    // Null when the mapping failed. Only the last 64 MiB may be written.
    T* data() const { return base_; }

private:
    static constexpr std::size_t block = std::size_t{64} << 20;
    std::size_t size_ = 0;
    T* base_ = nullptr;
};
