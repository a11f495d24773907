#pragma once
// The two tables of a sweep, as CSV (RFC 4180, LF line ends):
//   steps.csv  one row per run and recorded step:
//              run,alpha,cols,rows,seed,step, then the chosen measures
//   runs.csv   one row per run:
//              run,alpha_text,alpha,cols,rows,seed,steps_done,outcome,error_step,
//              error_col,error_row,error_kind,error_message,final_digest
// Numbers are written as the shortest text that reads back as the same
// double (inf and nan for the infinite and undefined), whole numbers in
// decimal; a field that holds a comma, a quote or a line end is quoted.
#include <cstdint>
#include <string>
#include <string_view>

#include "Measures.h"

namespace experiments {

std::string StepsHeader(const MeasureSet& measures);
std::string RunsHeader();

void AppendNumber(std::string& out, double value);
void AppendField(std::string& out, std::string_view text);

// FNV-1a (64 bits) over the states' IEEE bits, little-endian, in pass order,
// as 16 hexadecimal digits.
std::string StatesDigest(const double* states, std::size_t count);

}  // namespace experiments
