#include "core/PRefObject.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Budgets.h"
#include "core/PLog.h"
#include "core/PScriptHandles.h"
#include "core/TextUtils.h"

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

// The classes freed in one collection, counted in one table of small
// fixed slots, so that an object costs one look into it however many
// classes there are, a look the collector asks for one object ahead. A
// class is told apart by one 64-bit key made of its name's hash, its
// name's length and its size. Only a class the line may show keeps its
// name, clipped: one of the first classes met, or one of more than one
// object, since a later class of one object always ranks below those.
class FreedClasses {
public:
    static uint64_t KeyOf(std::string_view typeName, int32_t size) {
        const uint64_t hash = std::hash<std::string_view>()(typeName);
        return hash ^ ((typeName.size() * 0x9E3779B97F4A7C15u) + static_cast<uint32_t>(size)) * 0xC2B2AE3D27D4EB4Fu;
    }

    // Fetches the slot of a class about to be counted into the caches.
    void Expect(uint64_t key) const { __builtin_prefetch(&slots_[key & (slots_.size() - 1)], 1); }

    void Count(uint64_t key, const CPRefObject& object) {
        ++objects_;
        if ((classes_ + 1) * 2 > slots_.size()) {
            Grow();
        }
        Slot& slot = Find(key);
        if (slot.count == 0) {
            slot = Slot{key, 0, classes_++};
        }
        ++slot.count;
        if (slot.count == (slot.order < kMostClassesPerCollectorLine ? 1u : 2u)) {
            named_.push_back({key, shown_.size(), object.GetObjectSize()});
            AppendClippedForLog(shown_, object.GetTypeName());
        }
    }

    bool Empty() const { return classes_ == 0; }

    // The largest classes, by count and then as first met, as many as the
    // line holds with room for the sum of the rest: how many more classes
    // and objects went.
    std::string Line() const {
        std::string line = "неудаленный объект: ";
        size_t named = 0;
        int64_t namedObjects = 0;
        for (const Slot* slot : Largest()) {
            const std::string text = (named == 0 ? "" : "; ") + Named(*slot);
            if (line.size() + text.size() + kSumBytes > kMostLogLineBytes) {
                break;
            }
            line += text;
            ++named;
            namedObjects += slot->count;
        }
        if (named < classes_) {
            line += (named == 0 ? "" : "; ") + std::to_string(classes_ - named) + " more classes, " +
                    std::to_string(objects_ - namedObjects) + " objects";
        }
        return line;
    }

private:
    // A class freed, or none while its count is 0.
    struct Slot {
        uint64_t key;
        uint32_t count;
        uint32_t order;  // as first met
    };
    // A class that keeps its name: where the name begins in the shown
    // names, and the class's size.
    struct NamedClass {
        uint64_t key;
        size_t shownAt;
        int32_t size;
    };

    // The sum's words and two counts of at most 20 digits.
    static constexpr size_t kSumBytes = 65;
    static constexpr size_t kFewestSlots = 64;

    // The class's slot, or the free one where it goes.
    Slot& Find(uint64_t key) {
        const size_t mask = slots_.size() - 1;
        for (size_t at = key & mask;; at = (at + 1) & mask) {
            Slot& slot = slots_[at];
            if (slot.count == 0 || slot.key == key) {
                return slot;
            }
        }
    }

    // Twice the slots, so that at most half of them are taken.
    void Grow() {
        const std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(slots_.size() * 2));
        for (const Slot& slot : old) {
            if (slot.count != 0) {
                Find(slot.key) = slot;
            }
        }
    }

    static bool Before(const Slot* a, const Slot* b) {
        return a->count != b->count ? a->count > b->count : a->order < b->order;
    }

    // At most the line's classes, largest first, chosen in one walk.
    std::vector<const Slot*> Largest() const {
        std::vector<const Slot*> largest;
        largest.reserve(kMostClassesPerCollectorLine + 1);
        for (const Slot& slot : slots_) {
            if (slot.count != 0) {
                largest.insert(std::upper_bound(largest.begin(), largest.end(), &slot, Before), &slot);
            }
            if (largest.size() > kMostClassesPerCollectorLine) {
                largest.pop_back();
            }
        }
        return largest;
    }

    std::string Named(const Slot& slot) const {
        const auto named = std::find_if(named_.begin(), named_.end(),
                                        [&slot](const NamedClass& each) { return each.key == slot.key; });
        const size_t end = std::next(named) != named_.end() ? std::next(named)->shownAt : shown_.size();
        std::string text = "класс - " + shown_.substr(named->shownAt, end - named->shownAt) + ", размер - " +
                           std::to_string(named->size) + " bytes";
        if (slot.count > 1) {
            text += " x " + std::to_string(slot.count);
        }
        return text;
    }

    std::vector<Slot> slots_ = std::vector<Slot>(kFewestSlots);
    int64_t objects_ = 0;
    uint32_t classes_ = 0;
    // By order named.
    std::vector<NamedClass> named_;
    // The names as shown, one after another, by order named.
    std::string shown_;
};

// An object's class key, read while it waits, and the object as it was:
// its address may be another object's by the time it is counted.
struct Keyed {
    const CPRefObject* object;
    uint64_t made;
    uint64_t key;
};

Keyed KeyedOf(const CPRefObject* object) {
    return {object, object->MadeAt(), FreedClasses::KeyOf(object->GetTypeName(), object->GetObjectSize())};
}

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
    Keyed next{};
    while (!garbage.empty()) {
        CPRefObject* const object = garbage.front();
        // The object read ahead unless a destructor deleted it.
        const Keyed current = next.object == object && next.made == object->MadeAt() ? next : KeyedOf(object);
        if (std::next(garbage.begin()) != garbage.end()) {
            next = KeyedOf(*std::next(garbage.begin()));
            freed.Expect(next.key);
        }
        freed.Count(current.key, *object);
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
