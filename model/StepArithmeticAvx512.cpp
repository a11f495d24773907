// The step's arithmetic for x86-64 processors with AVX-512 F, DQ and VL,
// eight cells a register. This file is compiled for the baseline: only the
// functions between the pragmas are compiled for the wider set, and the
// dispatcher (GrowthKernel.cpp) calls them only where the processor has it
// and the system saves its registers.
#define GROWTH_STEP_ARITHMETIC_NAMESPACE avx512
#define GROWTH_VECTOR_WIDTH 8
#define GROWTH_VECTOR_FMA 512
#if defined(__clang__)
#define GROWTH_TARGET_BEGIN \
    _Pragma("clang attribute push(__attribute__((target(\"avx512f,avx512dq,avx512vl,avx2,fma\"))), apply_to = function)")
#define GROWTH_TARGET_END _Pragma("clang attribute pop")
#else
#define GROWTH_TARGET_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx512f,avx512dq,avx512vl,avx2,fma\")")
#define GROWTH_TARGET_END _Pragma("GCC pop_options")
#endif
#include "StepArithmetic.inc"
