#pragma once
// The experiment file: experiment.json beside the results, which
// --experiment and --resume read back into the same experiment.
#include <string>

#include "Experiment.h"

namespace experiments {

// The experiment file: JSON with the keys alpha, size, seeds (or
// repetitions and seed), steps, every, measures and until, each as on the
// command line; or points (a list of objects with alpha, size and seed or
// repetitions) instead of alpha and size; or states (a list of .npy or CSV
// files, each a name or {"file": name, "sha256": its grid's digest}, found
// beside the experiment file) instead of size and seeds; python_measures,
// the names of measures the Python package computes. Throws UsageError
// naming the file.
Experiment ReadExperimentJson(const std::string& json, const std::string& fileName);
// The file that ReadExperimentJson reads back into the same experiment.
std::string ExperimentJson(const Experiment& experiment);
// What differs between two experiments, field by field as their files give
// them, named by the command line's options: "--steps 50 there, 100 here;
// --until max_share>=0.9 there, none here". Empty when they are the same.
std::string ExperimentDifferences(const Experiment& there, const Experiment& here, const std::string& thereName = "there",
                                  const std::string& hereName = "here");

}  // namespace experiments
