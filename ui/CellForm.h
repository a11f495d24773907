#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "TButton.h"
#include "TEdit.h"
#include "TForm.h"
#include "TImage.h"
#include "TLabel.h"
#include "TPanel.h"
#include "TTimer.h"
#include "CellPlace.h"

template <class Form>
struct TFormDesign;

// The main window: a grid of cells on a drawing panel, a growth step every
// 500 ms, the step count, and the three actions "new setup", pausing by
// editing alpha, and "re-start".
class TForm1 : public TForm {
public:
    explicit TForm1(TComponent* owner);

    // The designed controls, created by the design before FormCreate runs.
    TPanel* ZeichenPanel = nullptr;
    TTimer* Timer1 = nullptr;
    TLabel* lbl_Steps = nullptr;
    TButton* B_setup = nullptr;
    TLabel* lbl_timesteps = nullptr;
    TLabel* Label2 = nullptr;
    TEdit* Edit_alpha = nullptr;
    TButton* B_start = nullptr;

    // The grid: Cells[c][r] is the cell of column c and row r. The cells are
    // created once and live as long as the window.
    std::vector<std::vector<std::unique_ptr<TCell>>> Cells;

    void FormCreate(TObject* Sender);
    void FormDestroy(TObject* Sender);
    // One growth step: every state becomes (state / mean) ^ alpha.
    void Timer1Timer(TObject* Sender);
    void B_setupClick(TObject* Sender);
    void Edit_alphaChange(TObject* Sender);
    void B_startClick(TObject* Sender);

    static const TFormDesign<TForm1>& Design();

private:
    // The cells in the order of every pass (rows outer, columns inner), so
    // that a step reaches each cell with one look-up. Filled once, with Cells.
    std::vector<TCell*> FPassOrder;

    void CreateGridImage();
    void CreateCells();
    void ReseedCells();
    // A pass over a grid whose creation failed part-way meets a missing cell
    // where the created ones end, and fails there.
    void RequireWholeGrid() const;
};

extern TForm1* Form1;
// The drawing surface every cell paints on.
extern TImage* GridImage;
extern std::int32_t ColCount;
extern std::int32_t RowCount;
// Growth steps completed since the window was created or the last "new setup".
extern std::int32_t StepCount;
