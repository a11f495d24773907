#pragma once
// A step's first pass on several threads with the bits of the pass cell by
// cell: the running sum rounded to the extended format and then to a double
// after every cell, and the largest state.
//
// While the running sum S stays in one binade [2^E, 2^(E+1)) and the states
// are not negative, each cell moves it by an amount that does not depend on
// S but through the parity of its last bit. The extended rounding of S + x
// rounds to the grid w = 2^(E-63), of which S is a multiple with an even
// last place, so it is S + G w, G the integer nearest x / w (ties to even,
// G's parity alone deciding). The rounding on to a double rounds to the grid
// u = 2^(E-52) = 2^11 w: with G = 2^11 q + r, S / u grows by q, by one more
// where r > 2^10, and at r = 2^10 (a tie) by one more where S / u + q is
// odd. So a run of cells maps N = S / u to N + D(N mod 2), two integers
// that threads find for their chunks side by side; this thread then
// composes them in order from the exact sum. A chunk whose sum leaves its
// binade (seen as N reaching 2^53: a sum at or past 2^(E+1) rounds there),
// whose binade was guessed wrong, or that holds a state that is negative,
// not finite or 2^(E-1) or more, is summed again in order by the pass
// itself.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "GrowthStep.h"

namespace growth {

// The variant's parts of the pass: the serial pass over a range, carried on
// from a running sum, and a run's D(0), D(1) and largest state for a sum in
// binade E (false for a state the composition cannot take).
struct FirstPassParts {
    StepMoments (*sumFrom)(StepMoments from, const double* states, std::size_t count, std::uint64_t& ruleCells);
    bool (*runGrowth)(const double* states, std::size_t count, int binade, std::uint64_t growth[2], double& max);
};

// The first pass over `states` on `threads` threads (this one among them):
// the same sum, maximum and mean, and the same errors, as the pass on one.
// pulse() is looked at on this thread between the stages and before every
// few chunks it composes.
StepMoments ParallelFirstPass(std::span<const double> states, std::int32_t cellCount, unsigned threads,
                              const std::function<void()>& pulse, const FirstPassParts& passes, std::uint64_t& ruleCells);

}  // namespace growth
