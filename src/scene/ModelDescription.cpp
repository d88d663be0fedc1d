/*
 * Parses a model description line by line. The first line gives the mesh entry. Each later
 * non-data line opens a section, and each data line splits at "=" into a key and a value. Model
 * keys go to the description's own fields, and other keys go to the section opened last. Other
 * keys met before any section are dropped.
 */
#include "scene/ModelDescription.h"

#include "core/PSectionReader.h"
#include "core/PTokenizer.h"
#include "core/TextUtils.h"

namespace {

// Returned by reference for any missing section, so it must outlive every description.
const ModelDescription::Section kNoSection;

// The token after the first "=", or empty.
std::string SecondToken(const std::vector<std::string>& tokens) { return tokens.size() > 1 ? tokens[1] : ""; }

std::string WithoutTrailing(const std::string& name, const char* characters) {
    const size_t last = name.find_last_not_of(characters);
    return last == std::string::npos ? std::string() : name.substr(0, last + 1);
}

}  // namespace

ModelDescription::ModelDescription(const void* data, int32_t size) {
    CPSectionReader reader(data, size);
    if (!reader.NextLine()) {
        return;
    }
    // The first line is used up either way: when it is not a data line, the mesh entry stays empty
    // and no section opens. It is split before any lower-casing, so it keeps its case.
    meshSpec_ = reader.IsDataLine() ? SecondToken(CPTokenizer::Split(reader.GetLine(), "=", true)) : "";
    Section* current = nullptr;
    while (reader.NextLine()) {
        std::string line = reader.GetLine();
        ToLowerText(line);
        if (!reader.IsDataLine()) {
            // A repeated header reopens the same section, and a header with no keys still counts
            // for HasSection.
            current = &sections_[line];
            continue;
        }
        const std::vector<std::string> tokens = CPTokenizer::Split(line, "=", true);
        const std::string key = tokens.empty() ? "" : tokens[0];
        const std::string value = SecondToken(tokens);
        // A model key never lands in a section, even under one.
        if (!TakeModelKey(key, value) && current != nullptr) {
            (*current)[key] = value;
        }
    }
}

bool ModelDescription::TakeModelKey(const std::string& key, const std::string& value) {
    if (key == "sprite") {
        sprites_.push_back(value);
    } else if (key == "lod") {
        lods_.push_back(value);
    } else if (key == "light") {
        lights_.push_back(value);
    } else if (key == "linekeypoint") {
        lineKeyPoints_.push_back(value);
    } else if (key == "psystem") {
        particleSystems_.push_back(value);
    } else if (key == "linecolor") {
        lineColor_ = value;
    } else if (key == "description") {
        description_ = value;
    } else if (key == "shadowtextures") {
        shadowTextures_ = value;
    } else {
        return false;
    }
    return true;
}

const ModelDescription::Section& ModelDescription::SectionFor(const std::string& nodeName) const {
    // Example: "wheel_12" tries "wheel_12", then "wheel_", then "wheel".
    for (const std::string& name :
         {nodeName, WithoutTrailing(nodeName, "0123456789"), WithoutTrailing(nodeName, "0123456789_")}) {
        const auto found = sections_.find(name);
        if (found != sections_.end()) {
            return found->second;
        }
    }
    return kNoSection;
}

const ModelDescription::Section& ModelDescription::SectionNamed(const std::string& name) const {
    const auto found = sections_.find(name);
    return found != sections_.end() ? found->second : kNoSection;
}
