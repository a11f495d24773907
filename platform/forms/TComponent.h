#pragma once
#include <string>
#include <vector>

#include "TObject.h"

// A component belongs to its owner, which frees it when the owner is freed
// (the last one inserted first). A component freed earlier leaves its
// owner's list by itself.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;

    TComponent* Owner() const { return FOwner; }
    const std::string& Name() const { return FName; }
    void SetName(std::string name) { FName = std::move(name); }
    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Components(int index) const { return FComponents.at(static_cast<std::size_t>(index)); }

    // True while the owner loads its design: properties then take their
    // designed values without firing events.
    bool Loading() const { return FLoading || (FOwner != nullptr && FOwner->FLoading); }
    void SetLoading(bool loading) { FLoading = loading; }
    // Called on every owned component once the owner's design is loaded.
    virtual void Loaded() {}

protected:
    // Frees every component this one still owns, the last inserted first.
    void DestroyComponents();

private:
    void RemoveComponent(TComponent* component);

    TComponent* FOwner;
    std::vector<TComponent*> FComponents;
    std::string FName;
    bool FLoading = false;
};
