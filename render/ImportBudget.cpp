#include "render/ImportBudget.h"

#include <cstdlib>
#include <new>

namespace {

// Constant-initialised, so reading it never runs code: operator new may be called while a thread starts or ends.
thread_local ImportBudget* innermost = nullptr;

}  // namespace

ImportBudget::ImportBudget(std::size_t limitBytes) : limit(limitBytes), outer(innermost)
{
    innermost = this;
}

ImportBudget::~ImportBudget()
{
    innermost = outer;
}

bool ImportBudget::charge(std::size_t bytes) noexcept
{
    bool affordable = true;
    for (ImportBudget* budget = innermost; budget != nullptr; budget = budget->outer) {
        if (bytes > budget->largest)
            budget->largest = bytes;
        if (bytes > budget->limit - budget->asked) {
            budget->refused = true;
            affordable = false;
        }
    }
    for (ImportBudget* budget = innermost; affordable && budget != nullptr; budget = budget->outer)
        budget->asked += bytes;
    return affordable;
}

// Assimp 5.2 takes all its memory through plain operator new and offers no allocator of its own, and glibc no longer
// has malloc hooks, so the budget is kept here: every form of operator new is replaced, and charges the budget in
// force on the calling thread, if any, before taking the block from malloc. Without a budget it behaves as the
// standard one (retrying through the new-handler); blocks still come from malloc and go back to free, so
// AddressSanitizer and libFuzzer's memory limit watch every byte of them.
namespace {

void* allocateCounted(std::size_t size, std::size_t alignment) noexcept
{
    if (size == 0)
        size = 1;
    if (!ImportBudget::charge(size))
        return nullptr;
    for (;;) {
        void* block = nullptr;
        if (alignment <= alignof(std::max_align_t))
            block = std::malloc(size);
        else if (posix_memalign(&block, alignment, size) != 0)
            block = nullptr;
        if (block != nullptr)
            return block;
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            return nullptr;
        // A new-handler makes memory free or throws std::bad_alloc itself, which noexcept would turn into an end.
        try {
            handler();
        } catch (...) {
            return nullptr;
        }
    }
}

void* allocateOrThrow(std::size_t size, std::size_t alignment)
{
    void* block = allocateCounted(size, alignment);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

}  // namespace

void* operator new(std::size_t size)
{
    return allocateOrThrow(size, alignof(std::max_align_t));
}

void* operator new[](std::size_t size)
{
    return allocateOrThrow(size, alignof(std::max_align_t));
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocateCounted(size, alignof(std::max_align_t));
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocateCounted(size, alignof(std::max_align_t));
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    return allocateOrThrow(size, static_cast<std::size_t>(alignment));
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return allocateOrThrow(size, static_cast<std::size_t>(alignment));
}

void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateCounted(size, static_cast<std::size_t>(alignment));
}

void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateCounted(size, static_cast<std::size_t>(alignment));
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete[](void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::align_val_t) noexcept
{
    std::free(block);
}

void operator delete[](void* block, std::align_val_t) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t, std::align_val_t) noexcept
{
    std::free(block);
}

void operator delete[](void* block, std::size_t, std::align_val_t) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(block);
}

void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(block);
}
