#include "core/PRefObject.h"

#include <string>
#include <vector>

#include "core/PLog.h"
#include "core/PScriptHandles.h"

namespace {

std::list<CPRefObject*>& LiveList() {
    static std::list<CPRefObject*> list;
    return list;
}

std::list<CPRefObject*>& GarbageList() {
    static std::list<CPRefObject*> list;
    return list;
}

uint64_t gObjectsMade = 0;

// Objects of one class and size freed in one collection.
struct FreedClass {
    std::string typeName;
    int32_t size;
    int32_t count;
};

void CountFreed(std::vector<FreedClass>& freed, const char* typeName, int32_t size) {
    for (FreedClass& entry : freed) {
        if (entry.size == size && entry.typeName == typeName) {
            ++entry.count;
            return;
        }
    }
    freed.push_back({typeName, size, 1});
}

std::string FreedLine(const std::vector<FreedClass>& freed) {
    std::string line = "неудаленный объект: ";
    for (size_t i = 0; i < freed.size(); ++i) {
        const FreedClass& entry = freed[i];
        line += (i == 0 ? "" : "; ") + std::string("класс - ") + entry.typeName +
                ", размер - " + std::to_string(entry.size) + " bytes";
        if (entry.count > 1) {
            line += " x " + std::to_string(entry.count);
        }
    }
    return line;
}

}  // namespace

CPRefObject::CPRefObject() : livePos_(LiveList().insert(LiveList().end(), this)), made_(gObjectsMade++) {}

CPRefObject::~CPRefObject() {
    if (scriptHandle_ != 0) {
        CPScriptHandles::Forget(scriptHandle_);
    }
    // An owner may delete an object directly while it waits in the garbage
    // list; drop that entry so the collector never deletes it again.
    if (list_ == ListState::Garbage) {
        GarbageList().erase(garbagePos_);
    } else if (list_ == ListState::Live) {
        LiveList().erase(livePos_);
    }
}

void CPRefObject::AddRef() {
    ++refCount_;
    if (list_ == ListState::Garbage) {
        LiveList().splice(LiveList().end(), GarbageList(), garbagePos_);
        livePos_ = garbagePos_;
    } else if (list_ == ListState::Detached) {
        livePos_ = LiveList().insert(LiveList().end(), this);
    }
    list_ = ListState::Live;
}

void CPRefObject::Release() {
    --refCount_;
    // The entry moves between the lists, so a release, often in a
    // destructor, never allocates and so never fails.
    if (list_ == ListState::Live && refCount_ <= 0) {
        GarbageList().splice(GarbageList().end(), LiveList(), livePos_);
        garbagePos_ = livePos_;
        list_ = ListState::Garbage;
    }
}

// One line a pass however many objects go: each class with its size and,
// when more than one of it went, how many.
void CollectGarbage() {
    std::list<CPRefObject*>& garbage = GarbageList();
    std::vector<FreedClass> freed;
    while (!garbage.empty()) {
        CPRefObject* object = garbage.front();
        CountFreed(freed, object->GetTypeName(), object->GetObjectSize());
        garbage.pop_front();
        object->list_ = CPRefObject::ListState::Detached;
        delete object;
    }
    if (!freed.empty()) {
        LogMessage(GetLogStream(), 0, "%s", FreedLine(freed).c_str());
    }
}

uint64_t ObjectsMade() { return gObjectsMade; }

void CollectGarbageMadeSince(uint64_t mark) {
    std::list<CPRefObject*>& garbage = GarbageList();
    for (bool deleted = true; deleted;) {
        deleted = false;
        for (auto it = garbage.begin(); it != garbage.end();) {
            CPRefObject* const object = *it;
            if (object->made_ < mark) {
                ++it;
                continue;
            }
            it = garbage.erase(it);
            object->list_ = CPRefObject::ListState::Detached;
            delete object;
            deleted = true;
        }
    }
}

void DumpObjects() {
    for (const CPRefObject* object : GarbageList()) {
        LogMessage(GetLogStream(), 0, "Удаленный объект: ссылок - %d, класс - %s, размер - %d bytes",
                   object->GetRefCount(), object->GetTypeName(), object->GetObjectSize());
    }
}

size_t LiveObjectCount() { return LiveList().size(); }

size_t GarbageObjectCount() { return GarbageList().size(); }
