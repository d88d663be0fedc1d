#include "core/PRefObject.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Budgets.h"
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

// Ticks at each object made and each object moved to the garbage list:
// the garbage list is in the order of its entries' release ticks.
uint64_t gClock = 0;

// Objects of one class and size freed in one collection.
struct FreedClass {
    std::string typeName;
    int32_t size;
    int32_t count;
};

// The classes freed in one collection, in the order they were first met,
// each found by its name and size in one lookup.
class FreedClasses {
public:
    void Count(const char* typeName, int32_t size) {
        const auto [entry, added] = index_.try_emplace(Key{typeName, size}, classes_.size());
        if (added) {
            classes_.push_back({typeName, size, 0});
        }
        ++classes_[entry->second].count;
        ++objects_;
    }

    bool Empty() const { return classes_.empty(); }

    // The largest classes, by count and then as first met, then how many
    // more classes and objects went.
    std::string Line() const {
        std::vector<FreedClass> largest = classes_;
        const size_t named = std::min(largest.size(), kMostClassesPerCollectorLine);
        std::stable_sort(largest.begin(), largest.end(),
                         [](const FreedClass& a, const FreedClass& b) { return a.count > b.count; });
        std::string line = "неудаленный объект: ";
        int64_t namedObjects = 0;
        for (size_t i = 0; i < named; ++i) {
            line += (i == 0 ? "" : "; ") + Named(largest[i]);
            namedObjects += largest[i].count;
        }
        if (named < largest.size()) {
            line += "; " + std::to_string(largest.size() - named) + " more classes, " +
                    std::to_string(objects_ - namedObjects) + " objects";
        }
        return line;
    }

private:
    struct Key {
        std::string typeName;
        int32_t size;
        bool operator==(const Key& other) const { return size == other.size && typeName == other.typeName; }
    };
    struct KeyHash {
        size_t operator()(const Key& key) const {
            return std::hash<std::string>()(key.typeName) ^ std::hash<int32_t>()(key.size);
        }
    };

    static std::string Named(const FreedClass& entry) {
        std::string text = "класс - " + entry.typeName + ", размер - " + std::to_string(entry.size) + " bytes";
        if (entry.count > 1) {
            text += " x " + std::to_string(entry.count);
        }
        return text;
    }

    std::vector<FreedClass> classes_;
    std::unordered_map<Key, size_t, KeyHash> index_;
    int64_t objects_ = 0;
};

// Moves the objects made since the mark among those released since from
// (the list's tail) to the front of the list, in their order; answers how
// many. The list is not walked past that tail.
size_t BringMadeSinceToTheFront(std::list<CPRefObject*>& garbage, uint64_t mark, uint64_t from) {
    size_t tail = 0;
    for (auto it = garbage.rbegin(); it != garbage.rend() && (*it)->ReleasedAt() >= from; ++it) {
        ++tail;
    }
    size_t moved = 0;
    auto end = garbage.end();
    for (size_t i = 0; i < tail; ++i) {
        const auto entry = std::prev(end);
        if ((*entry)->MadeAt() >= mark) {
            garbage.splice(garbage.begin(), garbage, entry);
            ++moved;
        } else {
            end = entry;
        }
    }
    return moved;
}

}  // namespace

CPRefObject::CPRefObject() : livePos_(LiveList().insert(LiveList().end(), this)), made_(gClock++) {}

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
        released_ = gClock++;
    }
}

// One short line a pass however many objects go: the classes most of them
// were, each with its size and, when more than one of it went, how many.
void CollectGarbage() {
    std::list<CPRefObject*>& garbage = GarbageList();
    FreedClasses freed;
    while (!garbage.empty()) {
        CPRefObject* object = garbage.front();
        freed.Count(object->GetTypeName(), object->GetObjectSize());
        garbage.pop_front();
        object->list_ = CPRefObject::ListState::Detached;
        delete object;
    }
    if (!freed.Empty()) {
        LogMessage(GetLogStream(), 0, "%s", freed.Line().c_str());
    }
}

uint64_t ObjectsMade() { return gClock; }

// Each round deletes, from the front, what was made since the mark among
// what was released since the round before; those deletions release more,
// which the next round looks at alone. An object deleted or taken again by
// a destructor leaves the list by itself, so nothing is held across one.
void CollectGarbageMadeSince(uint64_t mark) {
    std::list<CPRefObject*>& garbage = GarbageList();
    for (uint64_t from = mark;;) {
        const uint64_t next = gClock;
        if (BringMadeSinceToTheFront(garbage, mark, from) == 0) {
            return;
        }
        while (!garbage.empty() && garbage.front()->MadeAt() >= mark) {
            CPRefObject* const object = garbage.front();
            garbage.pop_front();
            object->list_ = CPRefObject::ListState::Detached;
            delete object;
        }
        from = next;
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
