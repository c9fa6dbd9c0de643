// Zero-filled arrays from calloc. Large ones come from the system as fresh
// zero pages, so nothing writes the zeros: a page costs only when it is first
// touched. The memory's buffers and the plug-in card store are megabytes, of
// which a new memory touches little.
#pragma once

#include <cstdlib>
#include <memory>
#include <new>

struct TFreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

template <class T> using TZeroedArray = std::unique_ptr<T[], TFreeDeleter>;

template <class T> TZeroedArray<T> makeZeroedArray(std::size_t count) {
    void* p = std::calloc(count == 0 ? 1 : count, sizeof(T));
    if (p == nullptr)
        throw std::bad_alloc();
    return TZeroedArray<T>(static_cast<T*>(p));
}
