// The step's arithmetic for the build's baseline instruction set: SSE2 on
// x86-64, NEON on ARM64, scalars in the browser.
#define GROWTH_STEP_ARITHMETIC_NAMESPACE baseline
#define GROWTH_VECTOR_WIDTH 8
#define GROWTH_VECTOR_FMA 0
#define GROWTH_TARGET_BEGIN
#define GROWTH_TARGET_END
#include "StepArithmetic.inc"
