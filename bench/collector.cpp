// The collector's cost for each object stays flat from 10,000 objects to
// 1,000,000, whether they all share one class or each is of a class of its
// own with a long name (a model's lights carry their names in their
// classes, a texture its file's): the program fails when a collection of
// 1,000,000 objects costs more for each object than 2.5 times what one of
// 10,000 does, for one name or for distinct names, whose table of classes
// then no longer fits the processor's caches; the two sizes are timed by
// turns. Its line is one short line either way. Deleting what a refused
// load made costs what the load let go, however many objects from before
// wait in the garbage list. The log goes to a game folder of the
// benchmark's own.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "FailingReporter.h"
#include "GameBenchFolder.h"
#include "PairedRatio.h"
#include "core/PLog.h"
#include "core/PRefObject.h"

namespace {

constexpr int kFewestObjects = 10000;
constexpr int kMostObjects = 1000000;
// Past what a string keeps in place, as a file's name in a class is.
constexpr size_t kNameLength = 100;
constexpr PairedRatio kOneNameClaim{"1,000,000 objects of one long name / 100 x 10,000", 2.5, 7, 1};
constexpr PairedRatio kDistinctNamesClaim{"1,000,000 objects of distinct long names / 100 x 10,000", 2.5, 7, 1};

class Named : public CPRefObject {
public:
    explicit Named(std::string name) : name_(std::move(name)) {}
    int32_t GetObjectSize() const override { return sizeof(*this); }
    const char* GetTypeName() const override { return name_.c_str(); }

private:
    std::string name_;
};

// Released, so waiting in the garbage list.
void Release(const std::string& name) {
    CPRefObject* const object = new Named(name);
    object->AddRef();
    object->Release();
}

// The long name of class i, or of the one class when the names are not
// distinct; all of one length.
std::string NameOf(int i, bool distinct) {
    std::string name = "CPTexture - data/textures/" + std::to_string(distinct ? i : 0);
    name.resize(kNameLength, 'x');
    return name;
}

// Releases the objects, then collects them: the seconds the collection took.
double TimedCollection(int objects, bool distinct) {
    for (int i = 0; i < objects; ++i) {
        Release(NameOf(i, distinct));
    }
    const double start = pairedratio::ThreadSeconds();
    CollectGarbage();
    return pairedratio::ThreadSeconds() - start;
}

// The seconds collections of so many objects each took, as many as make
// the most objects.
double TimedCollections(int objects, bool distinct) {
    double seconds = 0.0;
    for (int made = 0; made < kMostObjects; made += objects) {
        seconds += TimedCollection(objects, distinct);
    }
    return seconds;
}

void Collect(benchmark::State& state, bool distinct) {
    const GameBenchFolder folder;
    GetLogStream()->SetEchoToStderr(false);
    const auto objects = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < objects; ++i) {
            Release(NameOf(i, distinct));
        }
        state.ResumeTiming();
        CollectGarbage();
    }
    state.SetItemsProcessed(state.iterations() * objects);
}

void BM_CollectObjectsOfOneLongName(benchmark::State& state) { Collect(state, false); }
BENCHMARK(BM_CollectObjectsOfOneLongName)->RangeMultiplier(10)->Range(kFewestObjects, kMostObjects);

void BM_CollectObjectsOfDistinctLongNames(benchmark::State& state) { Collect(state, true); }
BENCHMARK(BM_CollectObjectsOfDistinctLongNames)->RangeMultiplier(10)->Range(kFewestObjects, kMostObjects);

void BM_CollectWhatALoadMadeBehindWaitingObjects(benchmark::State& state) {
    const GameBenchFolder folder;
    GetLogStream()->SetEchoToStderr(false);
    for (int64_t i = 0; i < state.range(0); ++i) {
        Release("waiting");
    }
    for (auto _ : state) {
        const uint64_t mark = ObjectsMade();
        for (int i = 0; i < 100; ++i) {
            Release("made");
        }
        CollectGarbageMadeSince(mark);
    }
    CollectGarbage();
}
BENCHMARK(BM_CollectWhatALoadMadeBehindWaitingObjects)->RangeMultiplier(10)->Range(10, 100000);

bool FlatClaimHolds(const PairedRatio& claim, bool distinct) {
    const GameBenchFolder folder;
    GetLogStream()->SetEchoToStderr(false);
    return CheckSelfTimedRatio(
        claim, [distinct]() -> std::optional<double> { return TimedCollections(kFewestObjects, distinct); },
        [distinct]() -> std::optional<double> { return TimedCollections(kMostObjects, distinct); });
}

}  // namespace

int main(int argc, char** argv) {
    const int status = RunBenchmarks(argc, argv);
    const bool one = FlatClaimHolds(kOneNameClaim, false);
    const bool distinct = FlatClaimHolds(kDistinctNamesClaim, true);
    return status != 0 || !one || !distinct ? 1 : 0;
}
