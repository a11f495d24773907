#include "FloatingPointSettings.h"

#include <cfenv>
#include <fpu_control.h>

namespace rtl {

void InitFloatingPoint() {
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fesetround(FE_TONEAREST);
    // x87: all six faults masked, extended precision, round to nearest.
    fpu_control_t word = _FPU_MASK_IM | _FPU_MASK_DM | _FPU_MASK_ZM | _FPU_MASK_OM | _FPU_MASK_UM | _FPU_MASK_PM |
                         _FPU_EXTENDED | _FPU_RC_NEAREST;
    _FPU_SETCW(word);
}

}  // namespace rtl
