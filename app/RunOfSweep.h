#pragma once
// The start of run N of a growth-batch output folder: its alpha text, seed
// and grid size, as its experiment.json gives them.
#include <string>

#include "StartRun.h"

// Throws StartRunError for a folder without a sweep or a run it lacks.
StartRun RunOfSweep(const std::string& folder, const std::string& run);
