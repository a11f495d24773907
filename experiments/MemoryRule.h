#pragma once
// The one rule for the memory a sweep needs, for every front end, computed
// from the buffers a run really holds: its grid's states and grey levels
// (12 bytes a cell), a second grid while a failed run is replayed (12 more),
// the Gini coefficient's order, sorted states and sort buffers (44), and
// the rows of its recorded steps, held until they are handed over; at most
// three runs' rows per thread are held at once.
#include <cstdint>
#include <string>

#include "Experiment.h"

namespace experiments {

// The bytes one run of a size holds at most while it runs. With
// keepsStates, every recorded step's states and grey levels too (a run whose
// grids are all handed back, as Python's growth.run does). With
// threadedSteps, the arrays of a step on several threads (fewer runs than
// jobs).
std::uint64_t RunBytes(const Experiment& experiment, const GridSize& size, bool keepsStates = false,
                       bool threadedSteps = false);

// The memory this process may use: the machine's, or less where the system
// limits the process; 0 when the system does not say.
std::uint64_t MemoryLimitBytes();

// Throws UsageError when the experiment's runs, `jobs` of them at once, need
// more memory than MemoryLimitBytes(): for --size when one run alone does
// (fewer jobs would not help), for --jobs when only so many at once do,
// naming how many fit; and for --jobs when, under a limit of the address
// space, the threads' stacks and malloc arenas would not fit into what is
// left of it.
void CheckMemory(const Experiment& experiment, unsigned jobs, bool keepsStates = false);

}  // namespace experiments
