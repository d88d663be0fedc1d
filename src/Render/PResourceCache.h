#pragma once

#include <string>
#include <unordered_map>

#include "core/PRefPtr.h"

// The cache of a resource manager: request text to object, compared byte
// for byte. It holds plain pointers and no reference: an object lives as
// long as its users hold it and takes itself out with Remove when destroyed.
template <class T>
class CPResourceCache {
public:
    T* Find(const std::string& name) const {
        const auto it = entries_.find(name);
        return it != entries_.end() ? it->second : nullptr;
    }

    // The cached object for the text, else a new one loaded from it. A failed
    // load is answered by a new object loaded from the fallback, cached under
    // the requested text. The failed object still carries that text as its
    // name; when it is deleted at the end of the pass, its Remove drops the
    // entry again, so the next pass tries the file anew.
    CPRefPtr<T> Get(const std::string& name, const std::string& fallback) {
        if (T* cached = Find(name)) {
            return cached;
        }
        CPRefPtr<T> object(new T);
        if (!object->Load(name)) {
            object = new T;
            object->Load(fallback);
        }
        entries_[name] = object.Get();
        return object;
    }

    void Insert(const std::string& name, T* object) { entries_[name] = object; }

    // Drops the entry under the name, whatever object it holds.
    void Remove(const std::string& name) { entries_.erase(name); }

    void Clear() { entries_.clear(); }

private:
    std::unordered_map<std::string, T*> entries_;
};
