#pragma once
// The command line's mistakes that the option parser would report in its
// own words, or not at all, found before it parses: an option that does not
// exist (with the nearest one that does), one given twice that takes one
// value (with how to give several), and one whose value is missing or would
// be the next option.
#include <CLI/CLI.hpp>
#include <optional>
#include <set>
#include <string>

// The first such mistake in argv, as one line without the program's name;
// none when there is none. `repeatable` holds the long names (without the
// dashes) that may be given more than once, `lists` those whose value is a
// comma-separated list. The options are those of `app`, and after the word
// that names a subcommand, those of the subcommand too.
std::optional<std::string> OptionMistake(const CLI::App& app, int argc, char** argv, const std::set<std::string>& repeatable,
                                         const std::set<std::string>& lists);

// The nearest of `names` to `name` by edit distance, when it is near enough
// to be a slip (two letters, or a third of a longer name); none otherwise.
std::optional<std::string> NearestName(const std::string& name, const std::set<std::string>& names);
