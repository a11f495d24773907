/*
 * Keeps the ownership tree: a constructor appends to the owner's list, the destructor frees the
 * children and then unlinks itself.
 */
#include "TComponent.h"

#include <algorithm>

TComponent::TComponent(TComponent* owner) : FOwner(owner) {
    if (FOwner != nullptr) FOwner->FComponents.push_back(this);
}

TComponent::~TComponent() {
    DestroyComponents();
    if (FOwner != nullptr) FOwner->RemoveComponent(this);
}

void TComponent::DestroyComponents() {
    while (!FComponents.empty()) {
        TComponent* last = FComponents.back();
        FComponents.pop_back();
        // The entry is already popped; with no owner set, the child's destructor skips
        // RemoveComponent.
        last->FOwner = nullptr;
        TObject::Free(last);
    }
}

void TComponent::RemoveComponent(TComponent* component) {
    FComponents.erase(std::remove(FComponents.begin(), FComponents.end(), component), FComponents.end());
}
