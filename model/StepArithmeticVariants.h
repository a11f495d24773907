#pragma once
// Every variant of the step's arithmetic (StepArithmetic.h) declared side by
// side, in namespaces growth::baseline and, on x86-64, growth::avx2 and
// growth::avx512: for the dispatcher and the tests that run each. A
// variant's functions may be called only where KernelPathAvailable says
// that this processor runs it.
#define GROWTH_STEP_ARITHMETIC_NAMESPACE baseline
#include "StepArithmetic.h"
#undef GROWTH_STEP_ARITHMETIC_NAMESPACE
#ifdef GROWTH_KERNEL_X86
#define GROWTH_STEP_ARITHMETIC_NAMESPACE avx2
#include "StepArithmetic.h"
#undef GROWTH_STEP_ARITHMETIC_NAMESPACE
#define GROWTH_STEP_ARITHMETIC_NAMESPACE avx512
#include "StepArithmetic.h"
#undef GROWTH_STEP_ARITHMETIC_NAMESPACE
#endif
