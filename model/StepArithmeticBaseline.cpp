// The step's arithmetic for the build's baseline instruction set.
#define GROWTH_STEP_ARITHMETIC_NAMESPACE baseline
#include "StepArithmetic.inc"
