/*
 * Keeps the list of child controls and rebuilds the Tab chain from it when a child is inserted or
 * its TabOrder changes.
 */
#include "TWinControl.h"

#include <algorithm>

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

// The loop relies on each freed child leaving FControls; otherwise back() would return a freed
// pointer.
TWinControl::~TWinControl() {
    // The children's views live inside this one's: they go first, while
    // their parent view still exists.
    while (!FControls.empty()) TObject::Free(FControls.back());
}

void TWinControl::InsertControl(TControl* control) {
    FControls.push_back(control);
    UpdateTabChain();
}

void TWinControl::RemoveControl(TControl* control) {
    FControls.erase(std::remove(FControls.begin(), FControls.end(), control), FControls.end());
}

void TWinControl::SetTabOrder(int order) {
    FTabOrder = order;
    if (auto* parent = Parent()) parent->UpdateTabChain();
}

void TWinControl::SetTabStop(bool stop) {
    FTabStop = stop;
    ApplyFocusPolicy();
}

void TWinControl::UpdateTabChain() {
    std::vector<TWinControl*> chain;
    for (TControl* control : FControls)
        if (auto* win = dynamic_cast<TWinControl*>(control); win != nullptr && win->FTabStop && win->Widget())
            chain.push_back(win);
    // The sort is stable, so children of equal TabOrder, such as the default -1, keep their
    // insertion order: 1, -1, -1 chains as second, third, first.
    std::stable_sort(chain.begin(), chain.end(),
                     [](const TWinControl* a, const TWinControl* b) { return a->FTabOrder < b->FTabOrder; });
    ChainViews(chain);
}
