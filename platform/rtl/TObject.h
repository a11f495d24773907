#pragma once

// The root of every class of the layer and the program. Objects are made
// with Construct and ended with Free, so that a class can run code after its
// whole construction (AfterConstruction) and before any destructor of the
// chain runs (BeforeDestruction), while every part of the object still exists.
class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;

    virtual void AfterConstruction() {}
    virtual void BeforeDestruction() {}

    // Ends an object made by Construct; a null object is ignored.
    static void Free(TObject* object) {
        if (object != nullptr) {
            object->BeforeDestruction();
            delete object;
        }
    }
};

// Creates a T and then lets it finish its construction.
template <class T, class... Args>
T* Construct(Args&&... args) {
    T* object = new T(static_cast<Args&&>(args)...);
    object->AfterConstruction();
    return object;
}

template <class T>
void FreeAndNil(T*& object) {
    T* doomed = object;
    object = nullptr;
    TObject::Free(doomed);
}
