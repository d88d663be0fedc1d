// Description documents as the game loads and walks them: a tree built from
// the fuzzer's bytes without the XML parser (TreeInput.h) is saved as
// "Data\Descriptions\fuzz.xml" of a scratch game folder, a game object
// loads it, and the game's walkers read it: the car parameter reader and
// the vehicle camera presets. No crash, no hang; a failed load leaves the
// document empty; the presets are finite numbers; and a plain tree (XML
// names, printable values) reads back to what the walkers found in it.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include <tinyxml.h>

#include "Check.h"
#include "ScratchFolder.h"
#include "TreeInput.h"
#include "core/PLog.h"
#include "game/puzzle/VehicleCameraSet.h"
#include "game/vehicles/CarParameters.h"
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

struct Walked {
    CarParameters params;
    CarReport report;
    VehicleCameraSet camera;

    explicit Walked(const TiXmlDocument& document) {
        ReadCarParameters(document, params, report);
        ReadCameraPresets(document, camera);
    }

    bool Finite() const {
        return std::isfinite(camera.Distance) && std::isfinite(camera.Height) && std::isfinite(camera.Angle);
    }

    bool operator==(const Walked& other) const {
        return std::memcmp(&camera, &other.camera, sizeof(camera)) == 0 && params.wheelCount == other.params.wheelCount &&
               params.frontSpring == other.params.frontSpring && params.wheelRadius == other.params.wheelRadius &&
               params.debug == other.params.debug && params.fixedAtMaximum == other.params.fixedAtMaximum &&
               params.shadowName == other.params.shadowName && report.present == other.report.present &&
               report.angle == other.report.angle;
    }
};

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
        const Walked fromTree(tree);
        const Walked fromFile(object->GetDescription());
        Check(fromTree.Finite() && fromFile.Finite());
        Check(tree.FirstChild() == nullptr || !IsPlain(tree) || (loaded && fromFile == fromTree));
    }
    CollectGarbage();
    return 0;
}
