#include "CellForm.h"

#include "Exceptions.h"
#include "FloatMath.h"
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

using rtl::Extended;
using rtl::Wrap32;

namespace {

// A 64-bit rounded value of which the grey level keeps the low 32 bits.
std::int32_t GreyLevelOf(Extended value) { return Wrap32(rtl::Round(value)); }

// Gives a cell a new random state, the grey level of that state, and paints it.
void Seed(TCell& cell) {
    cell.SetState(rtl::Random());
    cell.GreyLevel = GreyLevelOf(rtl::Mul(255, cell.State()));
    cell.Draw(GridImage->Canvas());
}

}  // namespace

TForm1::TForm1(TComponent* owner) : TForm(owner) { LoadDesign(*this, Design()); }

void TForm1::FormCreate(TObject* /*Sender*/) {
    ColCount = Wrap32(rtl::Round(rtl::Div(ZeichenPanel->Width(), CellPitch)));
    RowCount = Wrap32(rtl::Round(rtl::Div(ZeichenPanel->Height(), CellPitch)));
    Cells.clear();
    Cells.resize(static_cast<std::size_t>(std::max(ColCount, 0)));
    for (auto& column : Cells) column.resize(static_cast<std::size_t>(std::max(RowCount, 0)));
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
            cell = std::make_unique<TCell>(c * CellPitch + 10, r * CellPitch + 10, 10, 0);
            FPassOrder.push_back(cell.get());
            Seed(*cell);
        }
    }
}

void TForm1::ReseedCells() {
    rtl::Randomize();
    for (TCell* cell : FPassOrder) Seed(*cell);
    RequireWholeGrid();
}

void TForm1::RequireWholeGrid() const {
    // The cells are created in pass order, so the created ones come first.
    const std::int64_t cells = std::int64_t{std::max(ColCount, 0)} * std::max(RowCount, 0);
    if (static_cast<std::int64_t>(FPassOrder.size()) < cells) throw EAccessViolation();
}

void TForm1::Timer1Timer(TObject* /*Sender*/) {
    // The first pass reads every cell before anything changes.
    RequireWholeGrid();
    double sum = 0;
    double max = 0;
    for (const TCell* cell : FPassOrder) {
        const double s = cell->State();
        sum = rtl::StoreDouble(rtl::Add(sum, s));
        if (rtl::Greater(s, max)) max = s;
    }
    const double mean = rtl::StoreDouble(rtl::Div(sum, Wrap32(std::int64_t{RowCount} * ColCount)));

    // 255 / max is the same for every cell; it is formed when the first cell
    // needs it, so that a step that fails earlier never divides.
    Extended greyScale = 0;
    bool greyScaleFormed = false;
    for (TCell* cell : FPassOrder) {
        const double alpha = rtl::StoreDouble(rtl::StrToFloat(Edit_alpha->Text()));
        const Extended q = rtl::Div(cell->State(), mean);
        cell->SetState(rtl::StoreDouble(rtl::Power(q, alpha)));
        if (!greyScaleFormed) {
            greyScale = rtl::Div(255, max);
            greyScaleFormed = true;
        }
        cell->GreyLevel = GreyLevelOf(rtl::Mul(greyScale, cell->State()));
        cell->Draw(GridImage->Canvas());
    }
    StepCount = Wrap32(std::int64_t{StepCount} + 1);
    lbl_Steps->SetCaption(rtl::IntToStr(StepCount));
}

void TForm1::B_setupClick(TObject* /*Sender*/) {
    ReseedCells();
    StepCount = 0;
}

void TForm1::Edit_alphaChange(TObject* /*Sender*/) { Timer1->SetEnabled(false); }

void TForm1::B_startClick(TObject* /*Sender*/) { Timer1->SetEnabled(true); }
