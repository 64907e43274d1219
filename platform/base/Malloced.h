#pragma once
// Ownership of buffers that C interfaces hand out from malloc().
#include <cstdlib>
#include <memory>

namespace plat {

struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};

template <typename T>
using Malloced = std::unique_ptr<T, FreeDeleter>;

}  // namespace plat
