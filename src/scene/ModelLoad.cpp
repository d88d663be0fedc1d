#include "scene/ModelLoad.h"

#include <algorithm>
#include <utility>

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

std::string ModelPath(const std::string& name) { return FileKey("Data\\Meshes\\" + name); }

}  // namespace

ModelLoad::ModelLoad(ModelLoad*& slot, const std::string& name) : slot_(slot), path_(ModelPath(name)) { slot_ = this; }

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
    const std::string path = ModelPath(name);
    if (std::find(chain_.begin(), chain_.end(), path) != chain_.end()) {
        LogMessage(GetLogStream(), 0, "Model %s is among its own levels of detail; the entry in %s is left out",
                   path.c_str(), CurrentPath().c_str());
        return false;
    }
    if (chain_.size() >= static_cast<size_t>(kMaxNesting)) {
        LogMessage(GetLogStream(), 0, "Model %s: levels of detail nest deeper than %d; the entry in %s is left out",
                   path.c_str(), kMaxNesting, CurrentPath().c_str());
        return false;
    }
    if (models_ >= kMaxModels || bytes_ > kMaxBytes) {
        if (!budgetLogged_) {
            LogMessage(GetLogStream(), 0,
                       "Model %s makes more than %d models or builds them from more than %llu bytes with its levels "
                       "of detail; %s and those after it are left out",
                       path_.c_str(), kMaxModels, static_cast<unsigned long long>(kMaxBytes), path.c_str());
            budgetLogged_ = true;
        }
        return false;
    }
    return true;
}

void ModelLoad::Enter(const std::string& name) {
    chain_.push_back(ModelPath(name));
    ++models_;
}
