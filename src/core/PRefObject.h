#pragma once

#include <cstddef>
#include <cstdint>
#include <list>

// Root of every engine object: an intrusive count and a place in either the
// live list or the garbage list. Release never deletes; CollectGarbage does,
// once per pass, so a released object stays valid until the pass ends.
class CPRefObject {
public:
    CPRefObject();
    virtual ~CPRefObject();
    CPRefObject(const CPRefObject&) = delete;
    CPRefObject& operator=(const CPRefObject&) = delete;

    virtual void AddRef();
    virtual void Release();
    virtual int32_t GetObjectSize() const = 0;
    virtual const char* GetTypeName() const = 0;

    int32_t GetRefCount() const { return refCount_; }
    bool IsInGarbage() const { return list_ == ListState::Garbage; }
    // Marks (ObjectsMade) of when the object was made and last went to the
    // garbage list.
    uint64_t MadeAt() const { return made_; }
    uint64_t ReleasedAt() const { return released_; }

private:
    friend void CollectGarbage();
    friend void CollectGarbageMadeSince(uint64_t mark);
    friend class CPScriptHandles;

    // Detached: taken off the garbage list by the collector, about to go.
    enum class ListState : uint8_t { Live, Garbage, Detached };

    std::list<CPRefObject*>::iterator livePos_;
    std::list<CPRefObject*>::iterator garbagePos_;
    ListState list_ = ListState::Live;
    int32_t refCount_ = 0;
    int32_t scriptHandle_ = 0;  // 0 until the object is first shown to a script
    uint64_t made_;
    uint64_t released_ = 0;
};

// Deletes every object in the garbage list, oldest first, including those
// released by the destructors it runs; one short log line names the classes
// most of them were and how many of each, and sums up the rest.
void CollectGarbage();

// A mark of the objects made and released so far, for the collection below.
uint64_t ObjectsMade();
// Deletes the objects made since the mark that wait in the garbage list, and
// those their deletion releases in turn: what a refused load made and let
// go, which nothing outside the load can hold, goes at once rather than at
// the end of the pass. Its work grows with what was released since the
// mark, not with what waits from before it.
void CollectGarbageMadeSince(uint64_t mark);

// Logs the objects waiting for deletion; changes nothing.
void DumpObjects();

size_t LiveObjectCount();
size_t GarbageObjectCount();
