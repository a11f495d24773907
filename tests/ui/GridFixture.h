#pragma once
// A main window made for a test, with the drawing panel at a chosen size and
// the timer stopped, so that the test runs each step itself.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CellForm.h"
#include "FormatSettings.h"

struct FormDeleter {
    void operator()(TForm1* form) const { TObject::Free(form); }
};
using FormPtr = std::unique_ptr<TForm1, FormDeleter>;

// Loads the design, resizes the panel, then lets FormCreate run.
inline FormPtr MakeForm(int panelWidth = 404, int panelHeight = 404) {
    auto* form = new TForm1(nullptr);
    form->ZeichenPanel->SetWidth(panelWidth);
    form->ZeichenPanel->SetHeight(panelHeight);
    form->AfterConstruction();
    form->Timer1->SetEnabled(false);
    return FormPtr(form);
}

// The states in pass order: rows outer, columns inner.
inline std::vector<double> StatesOf(const TForm1& form) {
    std::vector<double> states;
    for (int r = 0; r < RowCount; ++r)
        for (int c = 0; c < ColCount; ++c) states.push_back(form.Cells[c][r]->State());
    return states;
}

inline std::vector<std::int32_t> GreyLevelsOf(const TForm1& form) {
    std::vector<std::int32_t> levels;
    for (int r = 0; r < RowCount; ++r)
        for (int c = 0; c < ColCount; ++c) levels.push_back(form.Cells[c][r]->GreyLevel);
    return levels;
}

inline void SetStates(TForm1& form, const std::vector<double>& states) {
    std::size_t i = 0;
    for (int r = 0; r < RowCount; ++r)
        for (int c = 0; c < ColCount; ++c) form.Cells[c][r]->SetState(states.at(i++));
}

// Selects the decimal separator for one test and puts the previous one back.
class ScopedDecimalSeparator {
public:
    explicit ScopedDecimalSeparator(std::string separator) : FSaved(rtl::FormatSettings().DecimalSeparator) {
        rtl::FormatSettings().DecimalSeparator = std::move(separator);
    }
    ~ScopedDecimalSeparator() { rtl::FormatSettings().DecimalSeparator = FSaved; }

private:
    std::string FSaved;
};
