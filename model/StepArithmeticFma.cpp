// The step's arithmetic for x86-64 processors with a fused multiply-add
// (compiled with it; taken only where the processor has it).
#define GROWTH_STEP_ARITHMETIC_NAMESPACE fma
#include "StepArithmetic.inc"
