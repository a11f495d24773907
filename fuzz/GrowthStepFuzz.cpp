// Fuzzes one whole growth step on a 3 x 2 grid: the first 48 bytes give the
// six states (finite, not negative), the rest is the alpha text. Checked
// against an independent computation: the step either completes with every
// state finite and non-negative, or fails with the expected kind at the
// expected cell, the cells before it updated and those after it untouched.
#include <QApplication>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "CellForm.h"
#include "ElementaryFunctions.h"
#include "ExtendedTesting.h"
#include "FormatSettings.h"
#include "TApplication.h"
#include "TextToFloat.h"

namespace {

constexpr int kCells = 6;
// The reference computes on the x87 unit's long double, independently of
// the program's own extended type; only ln and exp are the program's.
using Ld = long double;
using extended_testing::FromLongDouble;
using extended_testing::ToLongDouble;

enum class Kind { None, Convert, InvalidOp, ZeroDivide, Overflow };

Kind KindOf(const Exception& error) {
    const std::string name = error.ClassName();
    if (name == "EConvertError") return Kind::Convert;
    if (name == "EInvalidOp") return Kind::InvalidOp;
    if (name == "EZeroDivide") return Kind::ZeroDivide;
    if (name == "EOverflow") return Kind::Overflow;
    std::abort();  // no other kind may leave a step
}

// What a step must do, worked out plainly: the new state and grey level of
// every cell, and where and how it fails.
struct Expected {
    std::vector<double> states;
    std::vector<std::int32_t> greys;
    Kind kind = Kind::None;
    int failingCell = kCells;
    bool failingCellKeepsNewState = false;
};

std::optional<Ld> PowerOf(Ld q, Ld p, Kind& kind) {
    if (p == 0) return 1.0L;
    if (q == 0 && p > 0) return 0.0L;
    if (p == std::trunc(p) && std::fabs(p) <= 2147483647.0L) {
        Ld result = 1, running = q;
        const auto n = static_cast<std::int64_t>(p);
        for (std::uint64_t bits = static_cast<std::uint64_t>(n < 0 ? -n : n); bits != 0; bits >>= 1) {
            if (bits & 1) result *= running;
            if (std::isinf(result)) return kind = Kind::Overflow, std::nullopt;
            if (bits >> 1) running *= running;
            if (std::isinf(running)) return kind = Kind::Overflow, std::nullopt;
        }
        if (n < 0) {
            if (result == 0) return kind = Kind::ZeroDivide, std::nullopt;
            result = 1 / result;
            if (std::isinf(result)) return kind = Kind::Overflow, std::nullopt;
        }
        return result;
    }
    if (q == 0) return kind = Kind::ZeroDivide, std::nullopt;
    const Ld product = p * ToLongDouble(rtl::ExtendedLn(FromLongDouble(q)));
    if (std::isinf(product)) return kind = Kind::Overflow, std::nullopt;
    const Ld result = ToLongDouble(rtl::ExtendedExp(FromLongDouble(product)));
    if (std::isinf(result)) return kind = Kind::Overflow, std::nullopt;
    return result;
}

Expected Work(const std::vector<double>& states, const std::vector<std::int32_t>& greys, const std::string& alphaText) {
    Expected e{states, greys};
    auto fail = [&](Kind kind, int cell, bool keepsNewState = false) {
        e.kind = kind;
        e.failingCell = cell;
        e.failingCellKeepsNewState = keepsNewState;
        return e;
    };
    double sum = 0, max = 0;
    for (double s : states) {
        const Ld total = static_cast<Ld>(sum) + s;
        sum = static_cast<double>(total);
        if (std::isinf(sum)) return fail(Kind::Overflow, 0);
        if (s > max) max = s;
    }
    const double mean = static_cast<double>(sum / static_cast<Ld>(kCells));
    const auto alphaValue = rtl::TextToFloat(alphaText, ",");
    for (int i = 0; i < kCells; ++i) {
        if (!alphaValue) return fail(Kind::Convert, i);
        const double alpha = alphaValue->ToDouble();
        if (std::isinf(alpha)) return fail(Kind::Overflow, i);
        if (mean == 0) return fail(states[i] == 0 ? Kind::InvalidOp : Kind::ZeroDivide, i);
        Kind kind = Kind::None;
        const auto power = PowerOf(states[i] / static_cast<Ld>(mean), alpha, kind);
        if (!power) return fail(kind, i);
        const double next = static_cast<double>(*power);
        if (std::isinf(next)) return fail(Kind::Overflow, i);
        e.states[i] = next;
        const Ld rounded = std::rint((255.0L / max) * next);
        if (!(rounded >= -9223372036854775808.0L && rounded < 9223372036854775808.0L))
            return fail(Kind::InvalidOp, i, true);
        e.greys[i] = static_cast<std::int32_t>(static_cast<std::int64_t>(rounded));
    }
    return e;
}

TForm1* form = nullptr;

double StateFromBytes(const std::uint8_t* bytes) {
    std::uint64_t bits;
    std::memcpy(&bits, bytes, 8);
    bits &= ~(1ULL << 63);
    double value;
    std::memcpy(&value, &bits, 8);
    return std::isfinite(value) ? value : static_cast<double>(bits & 0xFFFFFFFFu) * 0x1p-32;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The application lives as long as the process, as in the program:
    // freed by static destruction, after Qt's thread storage is gone, it
    // would leak inside Qt as it unloads the application's fonts.
    static TApplication* application = new TApplication("growth_step_fuzz");
    (void)application;
    rtl::FormatSettings().DecimalSeparator = ",";
    form = new TForm1(nullptr);
    form->ZeichenPanel->SetWidth(60);
    form->ZeichenPanel->SetHeight(40);
    form->AfterConstruction();
    form->Timer1->SetEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 8 * kCells) return 0;
    std::vector<double> states;
    std::vector<std::int32_t> greys;
    for (int i = 0; i < kCells; ++i) {
        states.push_back(StateFromBytes(data + 8 * i));
        greys.push_back(7 + i);
    }
    const std::string alpha(reinterpret_cast<const char*>(data + 8 * kCells), size - 8 * kCells);
    auto cell = [](int i) -> TCell& { return *form->Cells[i % 3][i / 3]; };
    for (int i = 0; i < kCells; ++i) {
        cell(i).SetState(states[i]);
        cell(i).GreyLevel = greys[i];
    }
    form->Edit_alpha->SetText(alpha);
    StepCount = 0;

    const Expected expected = Work(states, greys, alpha);
    Kind kind = Kind::None;
    try {
        form->Timer1Timer(nullptr);
    } catch (const Exception& error) {
        kind = KindOf(error);
    }
    if (kind != expected.kind) std::abort();
    if (StepCount != (kind == Kind::None ? 1 : 0)) std::abort();
    for (int i = 0; i < kCells; ++i) {
        const bool updated = i < expected.failingCell;
        const double state = cell(i).State();
        const double wantState = updated || (i == expected.failingCell && expected.failingCellKeepsNewState)
                                     ? expected.states[i]
                                     : states[i];
        if (std::memcmp(&state, &wantState, sizeof state) != 0) std::abort();
        if (cell(i).GreyLevel != (updated ? expected.greys[i] : greys[i])) std::abort();
        if (kind == Kind::None && !(std::isfinite(state) && state >= 0)) std::abort();
    }
    return 0;
}
