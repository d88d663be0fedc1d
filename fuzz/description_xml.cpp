// Description documents from arbitrary text, through the XML parser: the
// bytes are "Data\Descriptions\fuzz.xml" of a scratch game folder, a game
// object loads them as the model loader does, and the game's walkers read
// the document: the car parameter reader and the vehicle camera presets.
// No crash, no hang; a failed load leaves the document empty, and a text
// larger than a description may be is never loaded; the walkers read
// finite numbers and a wheel count a car can hold; loading again reads as
// loading once, and a copy of the object reads as the object. The scan
// that refuses deep texts never puts their depth below what the parser
// enters. Loaded inside a model's load, the document is then refused at
// points spread over its load and gives back all it took.
#include <cstdint>
#include <string>

#include <tinyxml.h>

#include "Check.h"
#include "DescriptionWalk.h"
#include "RefusalSweep.h"
#include "ScratchFolder.h"
#include "core/Budgets.h"
#include "core/PLog.h"
#include "scene/DescriptionDocument.h"
#include "scene/PGameObject.h"
#include "scene/XmlNesting.h"

namespace {

// The scan that keeps deep texts from the parser never bounds it too low,
// on the text the loader gives the parser.
void CheckNestingBound(const uint8_t* data, size_t size) {
    const std::string text = DescriptionParserText(data, static_cast<uint32_t>(size));
    const int32_t bound = XmlNestingBound(text);
    if (bound <= kMostNestingLevels) {
        TiXmlDocument parsed;
        parsed.Parse((text + std::string(4, '\0')).c_str(), nullptr, TIXML_DEFAULT_ENCODING);
        Check(descriptionwalk::Nesting(parsed) <= bound);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GetLogStream()->SetEchoToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckNestingBound(data, size);
    fuzzscratch::Write("data/descriptions/fuzz.xml", data, size);
    const fuzzscratch::Inside scratch;
    {
        const CPRefPtr<CPGameObject> object(new CPGameObject(CPGameObject::KindMesh, "car"));
        object->SetDescriptionFile("fuzz.xml");
        const bool loaded = object->LoadDescription();
        Check(loaded || object->GetDescription().FirstChild() == nullptr);
        Check(!loaded || size <= kMostDescriptionBytes);
        const descriptionwalk::Walked once(object->GetDescription());
        Check(once.Sound());
        Check(object->LoadDescription() == loaded && descriptionwalk::Walked(object->GetDescription()) == once);
        const CPRefPtr<CPGameObject> copy(new CPGameObject(CPGameObject::KindMesh, "copy"));
        copy->CopyFrom(object);
        Check(descriptionwalk::Walked(copy->GetDescription()) == once);
    }
    fuzzrefusal::SweepInLoad("Description fuzz.xml", data, size, [] {
        const CPRefPtr<CPGameObject> object(new CPGameObject(CPGameObject::KindMesh, "car"));
        object->SetDescriptionFile("fuzz.xml");
        return object->LoadDescription();
    });
    CollectGarbage();
    return 0;
}
