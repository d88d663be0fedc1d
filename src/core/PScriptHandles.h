#pragma once

#include <cstdint>
#include <string>
#include <typeinfo>

#include "core/PRefObject.h"

// Engine objects reach scripts as positive 32-bit handles, never as
// addresses: a handle names its object only while the object lives, and a
// value the engine never gave out names nothing. 0 is the null handle.
//
// The table also keeps a ledger of the references that scripts took, so a
// script can give back only what scripts hold and never an engine's own.
class CPScriptHandles {
public:
    // The object's handle, made on first use; 0 for no object.
    static int32_t HandleOf(CPRefObject* object);
    // The handle as it is written into command texts ("%d").
    static std::string Format(CPRefObject* object);

    // The live object of that handle, or null for 0, unknown or stale values.
    static CPRefObject* Find(int32_t handle) {
        return handle == foundHandle_ ? foundObject_ : FindInTable(handle);
    }
    // As above, and null too when the object is not a T.
    template <typename T>
    static T* Find(int32_t handle) {
        CPRefObject* const object = Find(handle);
        // An object of exactly the class asked for needs no search.
        if (object != nullptr && typeid(*object) == typeid(T)) {
            return static_cast<T*>(object);
        }
        return dynamic_cast<T*>(object);
    }

    // AddRef on behalf of scripts.
    static void TakeScriptReference(CPRefObject* object);
    // Release on behalf of scripts; false (and nothing released) when
    // scripts hold no reference to the object.
    static bool DropScriptReference(CPRefObject* object);
    static int32_t ScriptReferences(const CPRefObject* object);
    // Gives back every reference scripts still hold: once the scripts are
    // gone nobody else can, and what they held would outlive the run.
    static void DropAllScriptReferences();

private:
    friend class CPRefObject;
    static CPRefObject* FindInTable(int32_t handle);
    // The object found last, kept where a lookup reads it without a call:
    // scripts name their own handle again and again. 0 finds null.
    static inline int32_t foundHandle_ = 0;
    static inline CPRefObject* foundObject_ = nullptr;
    // Called by the object's destructor: the handle dies with its object.
    static void Forget(int32_t handle);
};
