/*
 * Tracks one outermost model load. It puts itself in the caller's slot while it lives, reads and
 * parses files through the shared asset load, and keeps the chain of models being built. MayBuild
 * is asked before Enter, and each Enter pairs with a Leave, so the chain follows the nesting of
 * levels of detail.
 */
#include "scene/ModelLoad.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/Budgets.h"
#include "core/PLog.h"
#include "core/PathResolver.h"
#include "scene/DescriptionDocument.h"

namespace {

std::string ShownPath(const std::string& name) { return "Data\\Meshes\\" + name; }

// Chain entries use PathKey's form of the path, so the cycle check compares keys rather than
// spellings; ShownPath stays as spelled, for log lines.
std::string ModelPath(const std::string& name) { return PathKey(ShownPath(name)); }

}  // namespace

ModelLoad::ModelLoad(ModelLoad*& slot, const std::string& name, AssetLoad& assets)
    : slot_(slot),
      path_(ShownPath(name)),
      assets_(assets),
      details_("Model " + path_, "its levels of detail", "the levels past that are left out") {
    // The destructor sets the slot back to null.
    slot_ = this;
}

std::shared_ptr<const ModelDescription> ModelLoad::Description(const std::string& path, const std::string& what) {
    return Assets().Parsed<ModelDescription>(path, what, [](const AssetLoad::File& file) {
        return ModelDescription(file.bytes.data(), static_cast<int32_t>(file.bytes.size()));
    });
}

std::shared_ptr<const TiXmlDocument> ModelLoad::Document(const std::string& file) {
    const std::string path = "Data\\Descriptions\\" + file;
    return Assets().Parsed<TiXmlDocument>(
        path, "Model " + CurrentPath() + ", its description document",
        [](const AssetLoad::File& read) {
            // A file that was not read still gives an empty document.
            auto document = std::make_shared<TiXmlDocument>();
            if (read.read) {
                ParseDescriptionDocument(read.path, read.bytes.data(), static_cast<uint32_t>(read.bytes.size()),
                                         *document);
            }
            return std::shared_ptr<const TiXmlDocument>(std::move(document));
        },
        kMostDescriptionBytes);
}

bool ModelLoad::MayBuild(const std::string& name) {
    const std::string path = ShownPath(name);
    // Checked first, so a cycle is logged as a cycle even when depth or counts would also refuse
    // it.
    if (std::find(chain_.begin(), chain_.end(), ModelPath(name)) != chain_.end()) {
        LogOnce("cycle " + ModelPath(name), "Model " + path + " is among its own levels of detail in " + path_ +
                                                "; entries naming it are left out");
        return false;
    }
    // Depth is the chain plus the model about to enter: with two models in the chain, a third asks
    // Admits(3).
    if (!details_.Admits(static_cast<int64_t>(chain_.size()) + 1)) {
        return false;
    }
    // models_ counts every Enter of this load and Leave never lowers it, so it bounds the total,
    // not the depth.
    if (models_ >= kMostModelsPerLoad) {
        LogOnce("models", "Model " + path_ + " makes more than " + std::to_string(kMostModelsPerLoad) +
                              " models with its levels of detail; the levels of detail after that are left out");
        return false;
    }
    // Taken last, so a model refused for a cycle, depth or count uses none of the load's budget.
    return Assets().Take(AssetLoad::Kind::Models, 1, path);
}

void ModelLoad::LogOnce(const std::string& refusal, const std::string& line) {
    // Keyed on the refusal kind and this load's path, so each kind is logged once per outermost
    // model.
    if (Assets().FirstTime("Model refusal " + refusal, path_)) {
        LogMessage(GetLogStream(), 0, "%s", line.c_str());
    }
}

void ModelLoad::Enter(const std::string& name) {
    // chain_ and shown_ grow together here, and Leave pops both.
    chain_.push_back(ModelPath(name));
    shown_.push_back(ShownPath(name));
    ++models_;
}
