#pragma once
// An allocator whose vectors leave new elements of plain types as the
// memory holds them instead of zeroing them: a vector of a billion cells
// then costs nothing until its cells are written, in passes that can be
// stopped, rather than seconds of page faults in resize() that cannot.
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

template <class T>
class UninitializedAllocator : public std::allocator<T> {
public:
    template <class U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    using std::allocator<T>::allocator;

    template <class U>
    void construct(U* place) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(place)) U;
    }
    template <class U, class... Arguments>
    void construct(U* place, Arguments&&... arguments) {
        ::new (static_cast<void*>(place)) U(std::forward<Arguments>(arguments)...);
    }
};
