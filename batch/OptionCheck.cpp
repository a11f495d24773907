/*
 * Walks over the raw arguments before the option parser does and returns the first mistake as a
 * message. The names it knows come from the parser's own option objects, so a new option needs no
 * entry here unless it may be repeated or takes a list. Reaching a subcommand's word widens those
 * names, so the order of the arguments matters. An unknown name is compared with the known ones by
 * edit distance to suggest a correction.
 */
#include "OptionCheck.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

// Levenshtein's distance, with a swap of two neighbours counting once.
std::size_t EditDistance(const std::string& a, const std::string& b) {
    // d[i][j] is the distance between the first i characters of a and the first j of b. Row 0 and
    // column 0 are pure insertions and deletions.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1] ? 1u : 0u)});
            // A swap costs one step from the state two characters back: setps to steps is 1 here,
            // where single replacements would make it 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

}  // namespace

std::optional<std::string> NearestName(const std::string& name, const std::set<std::string>& names) {
    std::optional<std::string> best;
    // One more than the largest distance accepted, as the test below is strict: a name of 4
    // letters allows 2, one of 11 letters allows 3. On a tie the first candidate in the set's
    // order stays.
    std::size_t bestDistance = std::max<std::size_t>(2, name.size() / 3) + 1;
    for (const std::string& candidate : names) {
        const std::size_t distance = EditDistance(name, candidate);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate;
        }
    }
    return best;
}

std::optional<std::string> OptionMistake(const CLI::App& app, int argc, char** argv, const std::set<std::string>& repeatable,
                                         const std::set<std::string>& lists) {
    // The options the program has everywhere, and those each subcommand adds.
    auto namesOf = [](const CLI::App& of, std::set<std::string>& names, std::set<std::string>& taking) {
        for (const CLI::Option* option : of.get_options()) {
            for (const std::string& name : option->get_lnames()) {
                names.insert(name);
                // A flag expects no items, so it stays out of taking and the word after it is
                // examined in its own right.
                if (option->get_items_expected_max() != 0) taking.insert(name);
            }
        }
    };
    std::set<std::string> names, taking;
    namesOf(app, names, taking);
    std::map<std::string, int> seen;
    bool inSubcommand = false;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        if (arg == "--") break;
        if (arg.size() < 3 || arg.compare(0, 2, "--") != 0) {
            // The first word that names a subcommand brings in its options
            // (the program's own stay: they may come anywhere).
            if (!inSubcommand)
                for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; }))
                    if (sub->get_name() == arg) {
                        namesOf(*sub, names, taking);
                        // Counting starts afresh, so an option given before the subcommand's word
                        // and again after it is not reported as given twice.
                        seen.clear();
                        inSubcommand = true;
                    }
            continue;
        }
        // For --size=20x20 the = is at 6, so 4 characters from position 2 give size.
        const std::string name = arg.substr(2, arg.find('=') == std::string::npos ? std::string::npos : arg.find('=') - 2);
        if (names.count(name) == 0) {
            const auto nearest = NearestName(name, names);
            return "unknown option --" + name +
                   (nearest ? " (did you mean --" + *nearest + "?)" : " (growth-batch --help lists the options)");
        }
        if (++seen[name] == 2 && repeatable.count(name) == 0)
            return "--" + name + " is given twice: give it once" +
                   (lists.count(name) != 0 ? ", several values as one comma-separated list (--" + name + " A,B,C)" : "");
        // The value of an option that takes one is never an option itself:
        // --out --force names no folder --force.
        if (taking.count(name) != 0 && arg.find('=') == std::string::npos) {
            if (k + 1 >= argc) return "--" + name + ": give a value";
            const std::string next = argv[k + 1];
            // Only a double dash followed by more text is refused: a value such as -1 passes.
            if (next.size() >= 3 && next.compare(0, 2, "--") == 0)
                return "--" + name + ": give a value before " + next + " (a value that begins with -- as --" + name +
                       "=VALUE)";
            // The value is skipped, so a folder named merge after --out is not taken for the
            // subcommand.
            ++k;
        }
    }
    return std::nullopt;
}
