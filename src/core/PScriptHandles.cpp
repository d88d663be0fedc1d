#include "core/PScriptHandles.h"

#include <limits>
#include <unordered_map>

namespace {

struct HandleEntry {
    CPRefObject* object;
    int32_t scriptReferences;
};

struct HandleTable {
    std::unordered_map<int32_t, HandleEntry> entries;
    int32_t lastHandle = 0;
    // The entry found last: scripts name their own handle again and again.
    int32_t cachedHandle = 0;
    HandleEntry* cachedEntry = nullptr;
};

HandleTable& Table() {
    static HandleTable table;
    return table;
}

// Handles count up and are not reused while the counter lasts, so a stale
// handle kept by a script cannot come to name a newer object.
int32_t NextFreeHandle(HandleTable& table) {
    do {
        table.lastHandle = table.lastHandle == std::numeric_limits<int32_t>::max() ? 1 : table.lastHandle + 1;
    } while (table.entries.count(table.lastHandle) != 0);
    return table.lastHandle;
}

HandleEntry* EntryOf(int32_t handle) {
    HandleTable& table = Table();
    if (handle <= 0) {
        return nullptr;
    }
    if (handle == table.cachedHandle) {
        return table.cachedEntry;
    }
    const auto found = table.entries.find(handle);
    if (found == table.entries.end()) {
        return nullptr;
    }
    // Map nodes stay where they are until erased.
    table.cachedHandle = handle;
    table.cachedEntry = &found->second;
    return table.cachedEntry;
}

}  // namespace

int32_t CPScriptHandles::HandleOf(CPRefObject* object) {
    if (object == nullptr) {
        return 0;
    }
    if (object->scriptHandle_ == 0) {
        HandleTable& table = Table();
        object->scriptHandle_ = NextFreeHandle(table);
        table.entries.emplace(object->scriptHandle_, HandleEntry{object, 0});
    }
    return object->scriptHandle_;
}

std::string CPScriptHandles::Format(CPRefObject* object) { return std::to_string(HandleOf(object)); }

CPRefObject* CPScriptHandles::FindInTable(int32_t handle) {
    const HandleEntry* const entry = EntryOf(handle);
    if (entry == nullptr) {
        return nullptr;
    }
    foundHandle_ = handle;
    foundObject_ = entry->object;
    return foundObject_;
}

void CPScriptHandles::TakeScriptReference(CPRefObject* object) {
    if (object == nullptr) {
        return;
    }
    ++Table().entries.at(HandleOf(object)).scriptReferences;
    object->AddRef();
}

bool CPScriptHandles::DropScriptReference(CPRefObject* object) {
    HandleEntry* const entry = object == nullptr ? nullptr : EntryOf(object->scriptHandle_);
    if (entry == nullptr || entry->scriptReferences <= 0) {
        return false;
    }
    --entry->scriptReferences;
    object->Release();
    return true;
}

int32_t CPScriptHandles::ScriptReferences(const CPRefObject* object) {
    const HandleEntry* const entry = object == nullptr ? nullptr : EntryOf(object->scriptHandle_);
    return entry == nullptr ? 0 : entry->scriptReferences;
}

void CPScriptHandles::DropAllScriptReferences() {
    // Releasing only queues an object for collection, so the table holds
    // still while it is walked.
    for (auto& [handle, entry] : Table().entries) {
        for (; entry.scriptReferences > 0; --entry.scriptReferences) {
            entry.object->Release();
        }
    }
}

void CPScriptHandles::Forget(int32_t handle) {
    HandleTable& table = Table();
    if (handle == table.cachedHandle) {
        table.cachedHandle = 0;
        table.cachedEntry = nullptr;
    }
    if (handle == foundHandle_) {
        foundHandle_ = 0;
        foundObject_ = nullptr;
    }
    table.entries.erase(handle);
}
