/*
 * Runs a grid of cells on a form: it sizes the grid from the panel, seeds and draws the cells, and
 * advances them by one growth step per timer tick. Cells holds them by column and row, while
 * FPassOrder lists the same cells row by row for the growth functions, which reach them through
 * PassOrderCells. Those functions call back into the form to draw a cell or to read alpha.
 * FormCreate must run before the timer or the setup button can do anything useful.
 */
#include "CellForm.h"

#include "Exceptions.h"
#include "FloatMath.h"
#include "GrowthStep.h"
#include "IntToStr.h"
#include "Random.h"
#include "TFormDesign.h"
#include "TextToFloat.h"
#include "Wrap32.h"

TForm1* Form1 = nullptr;
TImage* GridImage = nullptr;
std::int32_t ColCount = 0;
std::int32_t RowCount = 0;
std::int32_t StepCount = 0;

using rtl::Wrap32;

namespace {

// The window's cells as the growth step sees them: in pass order.
class PassOrderCells {
public:
    explicit PassOrderCells(const std::vector<TCell*>& cells) : FCells(cells) {}
    std::size_t CellCount() const { return FCells.size(); }
    double StateOf(std::size_t cell) const { return FCells[cell]->State(); }
    void SetStateOf(std::size_t cell, double state) { FCells[cell]->SetState(state); }
    void SetGreyLevelOf(std::size_t cell, std::int32_t level) { FCells[cell]->GreyLevel = level; }

private:
    // A reference, not a copy: the vector must outlive this object, which is why each user makes
    // one on the stack for a single call.
    const std::vector<TCell*>& FCells;
};

}  // namespace

TForm1::TForm1(TComponent* owner) : TForm(owner) { LoadDesign(*this, Design()); }

void TForm1::FormCreate(TObject* /*Sender*/) {
    ColCount = Wrap32(rtl::Round(rtl::Div(ZeichenPanel->Width(), CellPitch)));
    RowCount = Wrap32(rtl::Round(rtl::Div(ZeichenPanel->Height(), CellPitch)));
    Cells.clear();
    // A negative count cast to size_t would ask for a huge vector, so it becomes zero; the loops
    // in CreateCells then do nothing.
    Cells.resize(static_cast<std::size_t>(std::max(ColCount, 0)));
    for (auto& column : Cells) column.resize(static_cast<std::size_t>(std::max(RowCount, 0)));
    // Needs the counts set above for its description, and must come before CreateCells, which
    // draws on its canvas.
    CreateGridImage();
    CreateCells();
    ZeichenPanel->SetDoubleBuffered(true);
    StepCount = 0;
}

void TForm1::FormDestroy(TObject* /*Sender*/) {
    FreeAndNil(GridImage);
    FreeAndNil(ZeichenPanel);
}

void TForm1::CreateGridImage() {
    GridImage = new TImage(this);
    GridImage->SetParent(ZeichenPanel);
    GridImage->SetTop(0);
    GridImage->SetLeft(0);
    GridImage->SetHeight(ZeichenPanel->Height());
    GridImage->SetWidth(ZeichenPanel->Width());
    // What a screen reader says the drawing surface shows.
    GridImage->SetAccessibleName("grid of cells");
    GridImage->SetAccessibleDescription(rtl::IntToStr(ColCount) + " columns and " + rtl::IntToStr(RowCount) +
                                        " rows of cells, each grey by its state, red above 255");
}

void TForm1::CreateCells() {
    rtl::Randomize();
    for (std::int32_t r = 0; r < RowCount; ++r) {
        for (std::int32_t c = 0; c < ColCount; ++c) {
            auto& cell = Cells[c][r];
            cell = NewCellAt(c, r);
            // Rows are the outer loop, so the cell at column c, row r gets index r * ColCount + c:
            // with 10 columns, column 3 of row 2 is 23. The pointer is borrowed; Cells keeps the
            // cell.
            FPassOrder.push_back(cell.get());
            PassOrderCells grid(FPassOrder);
            // Seeds just the cell appended above, the last in pass order, so that it has a state
            // before it is drawn.
            growth::SeedCell(grid, FPassOrder.size() - 1, rtl::Random);
            cell->Draw(GridImage->Canvas());
        }
    }
}

void TForm1::ReseedCells() {
    rtl::Randomize();
    PassOrderCells grid(FPassOrder);
    growth::SeedStates(grid, rtl::Random, [&](std::size_t cell) { FPassOrder[cell]->Draw(GridImage->Canvas()); });
    // Checked only after seeding, so an incomplete grid still gets its existing cells reseeded and
    // redrawn before the exception. B_setupClick then leaves StepCount as it was.
    RequireWholeGrid();
}

void TForm1::RequireWholeGrid() const {
    // The cells are created in pass order, so the created ones come first.
    const std::int64_t cells = std::int64_t{std::max(ColCount, 0)} * std::max(RowCount, 0);
    // Fewer cells than the counts promise means creation stopped partway: 7 cells in a 4 by 3 grid
    // throw, 12 pass. The product is taken in 64 bits so that it cannot overflow.
    if (static_cast<std::int64_t>(FPassOrder.size()) < cells) throw EAccessViolation();
}

void TForm1::Timer1Timer(TObject* /*Sender*/) {
    // The first pass reads every cell before anything changes.
    RequireWholeGrid();
    PassOrderCells grid(FPassOrder);
    std::size_t reached = growth::kBeforeSecondPass;
    growth::GrowthStep(
        grid, Wrap32(std::int64_t{RowCount} * ColCount),
        [&] { return rtl::StoreDouble(rtl::StrToFloat(Edit_alpha->Text())); },
        [&](std::size_t cell) { FPassOrder[cell]->Draw(GridImage->Canvas()); }, reached);
    // Reached only if the step returns normally; an exception from it leaves both the count and
    // the caption unchanged.
    StepCount = Wrap32(std::int64_t{StepCount} + 1);
    lbl_Steps->SetCaption(rtl::IntToStr(StepCount));
}

void TForm1::B_setupClick(TObject* /*Sender*/) {
    ReseedCells();
    StepCount = 0;
}

// Any edit stops the timer, so no tick reads a half-typed number; growth resumes only with the
// start button.
void TForm1::Edit_alphaChange(TObject* /*Sender*/) { Timer1->SetEnabled(false); }

void TForm1::B_startClick(TObject* /*Sender*/) { Timer1->SetEnabled(true); }
