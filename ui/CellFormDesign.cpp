// The design of the main window: every property and every designed control.
#include "CellForm.h"
#include "TFormDesign.h"

namespace {

// Returned by value and kept by Design(): built inside the initialisation of
// a function-local static, GCC 12 at -O3 warns of the font's name being used
// uninitialised on a cleanup path that cannot be taken.
TFormDesign<TForm1> MakeDesign() {
    using namespace design;
    // Controls and handlers are given as pointers to members, so the table holds no window
    // instance and can serve each TForm1 that loads it. Label2 is listed before Edit_alpha and
    // therefore refers to it through its member. The panel's 404 by 404 bounds determine the grid,
    // since FormCreate divides them by CellPitch. The window caption is also what the Windows
    // tests search for, so the two must change together. lbl_Steps and Edit_alpha share a right
    // edge, 462 + 39 = 460 + 41 = 501, and right justification keeps a growing count aligned
    // there.
    return {
        .Properties =
            {
                .Name = "Form1",
                .Caption = "growth with increasing returns",
                .Bounds = {.Left = 0, .Top = 0, .Width = 609, .Height = 457},
                .Font = {.Name = "Tahoma", .Height = -10, .Color = clWindowText},
                .Color = clBtnFace,
                .OnCreate = &TForm1::FormCreate,
                .OnDestroy = &TForm1::FormDestroy,
            },
        .Components =
            {
                Panel<TForm1>(&TForm1::ZeichenPanel, "ZeichenPanel",
                              {.Bounds = {8, 9, 404, 404},
                               .BorderStyle = TBorderStyle::bsSingle,
                               .DockSite = true,
                               .TabOrder = 0,
                               .TabStop = false}),
                Timer<TForm1>(&TForm1::Timer1, "Timer1", {.Interval = 500, .OnTimer = &TForm1::Timer1Timer}),
                Label<TForm1>(&TForm1::lbl_Steps, "lbl_Steps",
                              {.Bounds = {462, 48, 39, 12},
                               .Caption = "lbl_Steps",
                               .Alignment = TAlignment::taRightJustify}),
                Button<TForm1>(&TForm1::B_setup, "B_setup",
                               {.Bounds = {428, 8, 75, 25},
                                .Caption = "new setup",
                                .TabOrder = 1,
                                .OnClick = &TForm1::B_setupClick}),
                Label<TForm1>(&TForm1::lbl_timesteps, "lbl_timesteps",
                              {.Bounds = {512, 48, 47, 12}, .Caption = ": timesteps"}),
                Label<TForm1>(&TForm1::Label2, "Label2",
                              {.Bounds = {512, 80, 55, 12},
                               .Caption = ": alpha scale",
                               .FocusControl = Ref(&TForm1::Edit_alpha)}),
                Edit<TForm1>(&TForm1::Edit_alpha, "Edit_alpha",
                             {.Bounds = {460, 72, 41, 20},
                              .Text = "1,9",
                              .TabOrder = 2,
                              .OnChange = &TForm1::Edit_alphaChange}),
                Button<TForm1>(&TForm1::B_start, "B_start",
                               {.Bounds = {514, 8, 75, 25},
                                .Caption = "re-start",
                                .TabOrder = 3,
                                .OnClick = &TForm1::B_startClick}),
            },
    };
}

}  // namespace

// Hands the TForm1 constructor the table that LoadDesign applies. The reference stays valid after
// the call because the table has static storage.
const TFormDesign<TForm1>& TForm1::Design() {
    // Built on the first call and reused afterwards, so later windows share one constant table;
    // the language makes this initialisation happen once even with concurrent callers.
    static const TFormDesign<TForm1> form1 = MakeDesign();
    return form1;
}
