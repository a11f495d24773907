#pragma once
// Both variants of the step's arithmetic (StepArithmetic.h) declared side by
// side, in namespaces growth::baseline and, on x86-64, growth::fma: for the
// dispatcher and the tests that run each.
#define GROWTH_STEP_ARITHMETIC_NAMESPACE baseline
#include "StepArithmetic.h"
#undef GROWTH_STEP_ARITHMETIC_NAMESPACE
#ifdef GROWTH_KERNEL_FMA
#define GROWTH_STEP_ARITHMETIC_NAMESPACE fma
#include "StepArithmetic.h"
#undef GROWTH_STEP_ARITHMETIC_NAMESPACE
#endif
