#pragma once

#include <string>
#include <unordered_map>

#include "core/PRefPtr.h"

// The cache of a resource manager: key to object, the key being the request
// text itself (compared byte for byte) or what the manager tells requests
// apart by. It holds plain pointers and no reference: an object lives as
// long as its users hold it and takes itself out with Remove when destroyed.
template <class T>
class CPResourceCache {
public:
    T* Find(const std::string& key) const {
        const auto it = entries_.find(key);
        return it != entries_.end() ? it->second : nullptr;
    }

    // The cached object for the text, else a new one loaded from it.
    CPRefPtr<T> Get(const std::string& name, const std::string& fallback) { return Get(name, name, fallback); }

    // The cached object under the key, else a new one loaded from the text.
    // A failed load is answered by a new object loaded from the fallback,
    // cached under the key. The first object made, failed or not, knows the
    // key (by its name when it has no SetCacheKey); when a failed one is
    // deleted at the end of the pass, its Remove drops the entry again, so
    // the next pass tries the file anew.
    CPRefPtr<T> Get(const std::string& key, const std::string& name, const std::string& fallback) {
        if (T* cached = Find(key)) {
            return cached;
        }
        CPRefPtr<T> object(new T);
        const bool loaded = object->Load(name);
        if constexpr (requires(T& made) { made.SetCacheKey(key); }) {
            object->SetCacheKey(key);
        }
        if (!loaded) {
            object = new T;
            object->Load(fallback);
        }
        entries_[key] = object.Get();
        return object;
    }

    void Insert(const std::string& key, T* object) { entries_[key] = object; }

    // Drops the entry under the key, whatever object it holds.
    void Remove(const std::string& key) { entries_.erase(key); }

    void Clear() { entries_.clear(); }

private:
    std::unordered_map<std::string, T*> entries_;
};
