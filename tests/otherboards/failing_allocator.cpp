#include "otherboards/failing_allocator.h"

#include <cstdlib>
#include <new>

namespace {

long allocations_left = -1;  // negative while none is to be refused
bool refused = false;

void* allocate(std::size_t size) {
    return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

void refuse_allocation_after(long allowed) {
    allocations_left = allowed;
    refused = false;
}

bool allocation_was_refused() {
    allocations_left = -1;
    return refused;
}

void* operator new(std::size_t size) {
    if (allocations_left >= 0 && allocations_left-- == 0) {
        refused = true;
        throw std::bad_alloc();
    }
    if (void* memory = allocate(size))
        return memory;
    throw std::bad_alloc();
}

// A caller of these checks for null by contract; they are left alone.
void* operator new(std::size_t size, const std::nothrow_t& /*unused*/) noexcept {
    return allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t& /*unused*/) noexcept {
    return allocate(size);
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t /*size*/) noexcept {
    std::free(memory);
}
