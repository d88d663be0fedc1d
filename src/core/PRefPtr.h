/*
 * Holds one counted reference to an engine object: each constructor given a non-null pointer calls
 * AddRef, and destruction or reassignment calls Release on what was held. A null pointer is
 * skipped both ways, so an empty pointer touches no count.
 */
#pragma once

#include <cstddef>
#include <utility>

#include "core/PRefObject.h"

// Smart pointer for shared engine objects. Assignment releases the old object
// before acquiring the new one; that is safe because Release only defers.
template <typename T>
class CPRefPtr {
public:
    CPRefPtr() = default;
    CPRefPtr(std::nullptr_t) {}
    // Taking a raw pointer adds a reference through AddRef, so wrapping the same raw pointer in
    // two CPRefPtr values adds two.
    CPRefPtr(T* object) : object_(object) { Acquire(); }
    CPRefPtr(const CPRefPtr& other) : object_(other.object_) { Acquire(); }
    template <typename U>
    CPRefPtr(const CPRefPtr<U>& other) : object_(other.Get()) { Acquire(); }
    ~CPRefPtr() { Drop(); }

    CPRefPtr& operator=(const CPRefPtr& other) { return Assign(other.object_); }
    template <typename U>
    CPRefPtr& operator=(const CPRefPtr<U>& other) { return Assign(other.Get()); }
    CPRefPtr& operator=(T* object) { return Assign(object); }
    CPRefPtr& operator=(std::nullptr_t) { return Assign(nullptr); }

    T* Get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

    friend bool operator==(const CPRefPtr& a, const CPRefPtr& b) { return a.object_ == b.object_; }
    friend bool operator==(const CPRefPtr& a, const T* b) { return a.object_ == b; }
    friend bool operator==(const CPRefPtr& a, std::nullptr_t) { return a.object_ == nullptr; }

private:
    void Acquire() {
        if (object_ != nullptr) {
            object_->AddRef();
        }
    }
    void Drop() {
        if (object_ != nullptr) {
            object_->Release();
        }
    }
    // Assigning a pointer to itself releases and then re-acquires the same object, so its count
    // dips by one and comes back.
    CPRefPtr& Assign(T* object) {
        Drop();
        object_ = object;
        Acquire();
        return *this;
    }

    T* object_ = nullptr;
};
