// The step's arithmetic for the build's baseline instruction set: SSE2 on
// x86-64, NEON on ARM64, scalars in the browser. Two cells a vector (one
// register) with GCC and eight with Clang, whose code is the faster one at
// each width (measured on SSE2: GCC 28 and 22 million cells a second at two
// and eight, Clang 40 and 48).
#define GROWTH_STEP_ARITHMETIC_NAMESPACE baseline
#if defined(__clang__)
#define GROWTH_VECTOR_WIDTH 8
#else
#define GROWTH_VECTOR_WIDTH 2
#endif
#define GROWTH_VECTOR_FMA 0
#define GROWTH_TARGET_BEGIN
#define GROWTH_TARGET_END
#include "StepArithmetic.inc"
