#pragma once
// What this processor and its operating system run, asked once: the
// instruction sets the step's arithmetic has variants for. A set counts only
// where the processor has it and the system saves its registers across a
// switch of threads (the XSAVE state the system enabled), since a wider
// register the system does not save is lost at the next interruption.
namespace growth {

struct ProcessorFeatures {
    bool avx2 = false;    // AVX2 and the fused multiply-add, with the 256-bit registers saved
    bool avx512 = false;  // AVX-512 F, DQ and VL, with the 512-bit and mask registers saved
};

// Asked of the processor at the first call (false everywhere off x86-64).
const ProcessorFeatures& ProcessorFeaturesOnce();

}  // namespace growth
