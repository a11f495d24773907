/*
 * Reads a requested start from command-line arguments or an address fragment into a StartRun, then
 * carries it to the window in two steps. Alpha and seed texts from either source pass the same two
 * checks, so the same mistake gets the same message. A folder and run number go to the caller's
 * readRun instead. PrepareSeed must come before the window's first seeding, and ApplyToWindow
 * after the form exists. Bad input leaves as a StartRunError.
 */
#include "StartRun.h"

#include <charconv>

#include "CellForm.h"
#include "FormatSettings.h"
#include "Random.h"
#include "TextToFloat.h"
#include "Texts.h"

namespace {

using experiments::Quoted;

std::string CheckedAlpha(const std::string& text, const std::string& option) {
    // The parsed value is dropped and the text itself returned, so the box later shows the digits
    // as they were given: 1.90 stays 1.90.
    if (!rtl::TextToFloat(text, "."))
        throw StartRunError(option + ": " + Quoted(text) + " is not a number (the point is the decimal separator, as in 1.9)");
    return text;
}

std::uint32_t CheckedSeed(const std::string& text, const std::string& option) {
    const auto seed = experiments::ReadWhole(text, UINT32_MAX);
    if (!seed) throw StartRunError(option + ": " + Quoted(text) + " is not a 32-bit seed (0 to 4294967295)");
    return static_cast<std::uint32_t>(*seed);
}

// %XX decoded, as a browser may leave them in an address.
std::string PercentDecoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned value = 0;
        // Both characters after the % must be hexadecimal digits: 1%2E9 becomes 1.9, while %4G, or
        // a % with fewer than two characters after it, is kept as it stands.
        if (text[i] == '%' && i + 2 < text.size() &&
            std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16).ptr == text.data() + i + 3) {
            out += static_cast<char>(value);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

StartRun StartRunOfArguments(const std::vector<std::string>& arguments,
                             StartRun (*readRun)(const std::string& folder, const std::string& run)) {
    StartRun start;
    std::vector<std::string> given;
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        const std::string& option = arguments[k];
        if (option != "--alpha" && option != "--seed" && option != "--run") continue;
        const std::size_t values = option == "--run" ? 2 : 1;
        // With --run as argument 0, 0 + 2 >= 2 refuses a list of two: the folder and the number
        // must both follow.
        if (k + values >= arguments.size())
            throw StartRunError(option + ": give " + (option == "--run" ? "the folder of a sweep and a run number" : "a value"));
        for (const std::string& earlier : given) {
            if (earlier == option) throw StartRunError(option + " is given twice");
            if (earlier == "--run" || option == "--run")
                throw StartRunError(option + ": give --run alone, or --alpha and --seed");
        }
        given.push_back(option);
        if (option == "--run") {
            if (readRun == nullptr) throw StartRunError("--run: this build reads no sweep's folder");
            start = readRun(arguments[k + 1], arguments[k + 2]);
        } else if (option == "--alpha") {
            start.alpha = CheckedAlpha(arguments[k + 1], "--alpha");
        } else {
            start.seed = CheckedSeed(arguments[k + 1], "--seed");
        }
        // Steps over the values, so that a folder or text that looks like an option is not read as
        // one.
        k += values;
    }
    return start;
}

StartRun StartRunOfFragment(const std::string& given) {
    StartRun start;
    std::string fragment = given;
    if (!fragment.empty() && fragment.front() == '#') fragment.erase(0, 1);
    std::size_t at = 0;
    while (at < fragment.size()) {
        // The last pair has no & after it: find gives npos, the minimum gives the size, and at
        // then passes the end, which ends the loop.
        const std::size_t end = std::min(fragment.find('&', at), fragment.size());
        const std::string pair = fragment.substr(at, end - at);
        at = end + 1;
        const std::size_t equals = pair.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = pair.substr(0, equals), value = PercentDecoded(pair.substr(equals + 1));
        // Other keys are passed over, and of a repeated key the last value stands.
        if (key == "alpha") start.alpha = CheckedAlpha(value, "alpha");
        else if (key == "seed") start.seed = CheckedSeed(value, "seed");
    }
    return start;
}

std::string InRegionalFormat(const std::string& alphaText, const std::string& decimalSeparator) {
    // Built up anew rather than replaced in place, since the separator is a string and need not be
    // one character long.
    std::string text;
    for (char c : alphaText) {
        if (c == '.') text += decimalSeparator;
        else text += c;
    }
    return text;
}

void PrepareSeed(const StartRun& start) {
    if (start.seed) rtl::SeedNextRandomize(*start.seed);
}

void ApplyToWindow(const StartRun& start, TForm1& form) {
    // Tested before the form is touched, so a refused start changes nothing in it. rows is read on
    // the strength of cols alone: whoever fills a StartRun sets both or neither.
    if (start.cols && (*start.cols != ColCount || *start.rows != RowCount))
        throw StartRunError("--run: " + start.source + " has a grid of " + std::to_string(*start.cols) + "x" +
                            std::to_string(*start.rows) + " cells; the window shows " + std::to_string(ColCount) + "x" +
                            std::to_string(RowCount) + " only");
    if (!start.alpha) return;
    // The box takes the text as if typed, which pauses the steps; they go on
    // from the start at once, as the window's first tick would.
    form.Edit_alpha->SetText(InRegionalFormat(*start.alpha, rtl::FormatSettings().DecimalSeparator));
    form.Timer1->SetEnabled(true);
}
