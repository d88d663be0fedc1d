#include "scene/ModelLoad.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/Budgets.h"
#include "core/PFileReader.h"
#include "core/PLog.h"
#include "core/PathResolver.h"
#include "core/ReadFailure.h"
#include "core/TextUtils.h"
#include "scene/DescriptionDocument.h"

namespace {

// One spelling for every name of a file: lower case, either slash, no "."
// or empty components.
std::string FileKey(const std::string& path) {
    std::string key;
    for (const std::string& part : SplitPathComponents(path)) {
        key += key.empty() ? part : "\\" + part;
    }
    return ToLowerText(key);
}

std::string ShownPath(const std::string& name) { return "Data\\Meshes\\" + name; }

std::string ModelPath(const std::string& name) { return FileKey(ShownPath(name)); }

}  // namespace

ModelLoad::ModelLoad(ModelLoad*& slot, const std::string& name) : slot_(slot), path_(ShownPath(name)) { slot_ = this; }

const ModelLoad::File& ModelLoad::Read(const std::string& path, const std::string& what) {
    const auto [entry, added] = files_.try_emplace(FileKey(path));
    File& file = entry->second;
    if (added) {
        CPFileReader reader(path);
        file.read = reader.Load() == plat::S_OK;
        file.path = reader.GetPath();
        if (file.read) {
            file.bytes.assign(reader.GetData(), reader.GetData() + reader.GetLength());
        } else {
            LogReadFailure(what, file.path);
        }
    }
    bytes_ += file.bytes.size();
    return file;
}

ModelDescription ModelLoad::Description(const File& file) {
    const auto found = descriptions_.find(file.path);
    if (found != descriptions_.end()) {
        return found->second;
    }
    return descriptions_
        .emplace(file.path, ModelDescription(file.bytes.data(), static_cast<int32_t>(file.bytes.size())))
        .first->second;
}

std::shared_ptr<const TiXmlDocument> ModelLoad::Document(const std::string& file) {
    std::shared_ptr<const TiXmlDocument>& document = documents_[FileKey("Data\\Descriptions\\" + file)];
    if (!document) {
        auto loaded = std::make_shared<TiXmlDocument>();
        LoadDescriptionDocument(file, *loaded);
        document = std::move(loaded);
    }
    return document;
}

bool ModelLoad::MayBuild(const std::string& name) {
    const std::string path = ShownPath(name);
    if (std::find(chain_.begin(), chain_.end(), ModelPath(name)) != chain_.end()) {
        LogOnce("Model " + path + " is among its own levels of detail in " + path_ +
                "; entries naming it are left out");
        return false;
    }
    if (chain_.size() >= static_cast<size_t>(kMostDetailNestingLevels)) {
        LogOnce("Levels of detail in " + path_ + " nest deeper than " + std::to_string(kMostDetailNestingLevels) + "; " + path +
                " is left out there");
        return false;
    }
    if (models_ >= kMostModelsPerLoad || bytes_ > kMostModelFileBytesPerLoad) {
        LogOnce("Model " + path_ + " makes more than " + std::to_string(kMostModelsPerLoad) +
                " models or builds them from more than " + std::to_string(kMostModelFileBytesPerLoad) +
                " bytes with its levels of detail; the levels of detail after that are left out");
        return false;
    }
    return true;
}

void ModelLoad::LogOnce(const std::string& line) {
    if (logged_.insert(line).second) {
        LogMessage(GetLogStream(), 0, "%s", line.c_str());
    }
}

void ModelLoad::Enter(const std::string& name) {
    chain_.push_back(ModelPath(name));
    shown_.push_back(ShownPath(name));
    ++models_;
}
