#include "core/PRefObject.h"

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

}  // namespace

CPRefObject::CPRefObject() : livePos_(LiveList().insert(LiveList().end(), this)) {}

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
    if (list_ != ListState::Live) {
        if (list_ == ListState::Garbage) {
            GarbageList().erase(garbagePos_);
        }
        list_ = ListState::Live;
        livePos_ = LiveList().insert(LiveList().end(), this);
    }
}

void CPRefObject::Release() {
    --refCount_;
    if (list_ == ListState::Live && refCount_ <= 0) {
        LiveList().erase(livePos_);
        garbagePos_ = GarbageList().insert(GarbageList().end(), this);
        list_ = ListState::Garbage;
    }
}

void CollectGarbage() {
    std::list<CPRefObject*>& garbage = GarbageList();
    while (!garbage.empty()) {
        CPRefObject* object = garbage.front();
        LogMessage(GetLogStream(), 0, "неудаленный объект: класс - %s, размер - %d bytes",
                   object->GetTypeName(), object->GetObjectSize());
        garbage.pop_front();
        object->list_ = CPRefObject::ListState::Detached;
        delete object;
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
