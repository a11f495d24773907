#include "OutOfMemory.h"

#ifndef __EMSCRIPTEN__
#include <unwind.h>
#endif

namespace rtl {

namespace {

#ifdef __EMSCRIPTEN__

// WebAssembly's stack cannot be walked, and a page has no modules to name
// an address in.
[[gnu::noinline]] void ThrowOutOfMemory() { throw OutOfMemoryError(nullptr); }

#else

// The return addresses of the innermost frames, innermost first.
struct Frames {
    static constexpr int kCapacity = 4;
    void* address[kCapacity] = {};
    int count = 0;
};

_Unwind_Reason_Code CollectFrame(_Unwind_Context* context, void* data) {
    auto& frames = *static_cast<Frames*>(data);
    frames.address[frames.count++] = reinterpret_cast<void*>(_Unwind_GetIP(context));
    return frames.count < Frames::kCapacity ? _URC_NO_REASON : _URC_END_OF_STACK;
}

// Called by operator new when it finds no memory. The frames are this
// handler, operator new, and the code that called it: that call is where
// the memory ran out. Walking the stack allocates nothing.
[[gnu::noinline]] void ThrowOutOfMemory() {
    Frames frames;
    _Unwind_Backtrace(CollectFrame, &frames);
    throw OutOfMemoryError(frames.count > 2 ? frames.address[2] : nullptr);
}

#endif

}  // namespace

void InstallOutOfMemoryHandler() { std::set_new_handler(ThrowOutOfMemory); }

}  // namespace rtl
