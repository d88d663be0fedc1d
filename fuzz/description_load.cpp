// Description documents as the game loads and walks them: a tree built from
// the fuzzer's bytes without the XML parser (TreeInput.h) is saved as
// "Data\Descriptions\fuzz.xml" of a scratch game folder, a game object
// loads it, and the game's walkers read it: the car parameter reader and
// the vehicle camera presets. No crash, no hang; a failed load leaves the
// document empty; the walkers read finite numbers and a wheel count a car
// can hold; and a plain tree (XML names, printable values) reads back to
// what the walkers found in it, unless it is larger or deeper than a
// description can be. Loaded inside a model's load, the document is then
// refused at points spread over its load and gives back all it took.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>

#include <tinyxml.h>

#include "Check.h"
#include "DescriptionWalk.h"
#include "RefusalSweep.h"
#include "ScratchFolder.h"
#include "TreeInput.h"
#include "core/Budgets.h"
#include "core/PLog.h"
#include "scene/DescriptionDocument.h"
#include "scene/PGameObject.h"

namespace {

bool IsXmlName(const std::string& name) {
    const auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_'; };
    const auto rest = [&](char c) {
        return letter(c) || std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.';
    };
    return !name.empty() && letter(name[0]) && std::all_of(name.begin() + 1, name.end(), rest);
}

bool IsPlainValue(const std::string& value) {
    return std::all_of(value.begin(), value.end(), [](char c) { return c >= 0x20 && c < 0x7F && c != '&'; });
}

// Elements only, of XML names, with printable values.
bool IsPlain(const TiXmlNode& parent) {
    for (const TiXmlNode* node = parent.FirstChild(); node != nullptr; node = node->NextSibling()) {
        const TiXmlElement* const element = node->ToElement();
        if (element == nullptr || !IsXmlName(element->ValueStr()) || !IsPlain(*element)) {
            return false;
        }
        for (const TiXmlAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) {
            if (!IsXmlName(a->NameTStr()) || !IsPlainValue(a->ValueStr())) {
                return false;
            }
        }
    }
    return true;
}

// A description larger or deeper than a description can be is refused.
bool Loadable(const TiXmlDocument& tree, const std::string& file) {
    return std::filesystem::file_size(file) <= kMostDescriptionBytes &&
           descriptionwalk::Nesting(tree) <= kMostNestingLevels;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GetLogStream()->SetEchoToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzzscratch::Inside scratch;
    TiXmlDocument tree;
    treeinput::Build(data, size, tree);
    std::filesystem::create_directories("data/descriptions");
    tree.SaveFile("data/descriptions/fuzz.xml");
    {
        const CPRefPtr<CPGameObject> object(new CPGameObject(CPGameObject::KindMesh, "car"));
        object->SetDescriptionFile("fuzz.xml");
        const bool loaded = object->LoadDescription();
        Check(loaded || object->GetDescription().FirstChild() == nullptr);
        const descriptionwalk::Walked fromTree(tree);
        const descriptionwalk::Walked fromFile(object->GetDescription());
        Check(fromTree.Sound() && fromFile.Sound());
        Check(tree.FirstChild() == nullptr || !IsPlain(tree) || !Loadable(tree, "data/descriptions/fuzz.xml") ||
              (loaded && fromFile == fromTree));
    }
    fuzzrefusal::SweepInLoad("Description fuzz.xml", data, size, [] {
        const CPRefPtr<CPGameObject> object(new CPGameObject(CPGameObject::KindMesh, "car"));
        object->SetDescriptionFile("fuzz.xml");
        return object->LoadDescription();
    });
    CollectGarbage();
    return 0;
}
