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

// Throws UsageError when the experiment's runs on `jobs` threads (as many
// runs at once, or each run stepped on several threads when there are
// fewer runs) need more memory than MemoryLimitBytes(), or, under a limit
// of the address space, more than is left of it with the threads' stacks
// and malloc arenas: for --size or --steps when one run alone does (fewer
// jobs would not help), naming what takes most of it (the grid, gini's
// sorting, the recorded steps' rows or grids); for --jobs otherwise,
// naming the most threads that fit by the same rule.
// `runs` is how many of the experiment's runs this process runs (its shard's).
void CheckMemory(const Experiment& experiment, unsigned jobs, bool keepsStates = false,
                 std::uint64_t runs = UINT64_MAX);

}  // namespace experiments
