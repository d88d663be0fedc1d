#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "core/AssetLoad.h"
#include "core/NestingDepth.h"
#include "scene/ModelDescription.h"

// One outermost model load and the models of its levels of detail however
// nested. What it reads and parses, and the budgets of what it makes, are
// those of the load of game data under way (a level's), else of a load of
// its own: a model named by 200 records of a level is read once. What is its
// own: the chain of models being built, so that a model met again within it
// is left out whatever the spelling of its name, the nesting of levels of
// detail, and the count of models it makes.
class ModelLoad {
public:
    // Becomes the current load (slot points to it) while it lives; name is
    // the model loaded, within the load of game data assets.
    ModelLoad(ModelLoad*& slot, const std::string& name, AssetLoad& assets);
    ~ModelLoad() { slot_ = nullptr; }
    ModelLoad(const ModelLoad&) = delete;
    ModelLoad& operator=(const ModelLoad&) = delete;

    AssetLoad& Assets() { return assets_; }

    // The file, read at its first use in the load; a file that cannot be
    // read is logged once, as what.
    std::shared_ptr<const AssetLoad::File> Read(const std::string& path, const std::string& what) {
        return Assets().Read(path, what);
    }
    // Counts a file the model being built is built from; false past the
    // load's budget, and the model goes without it.
    bool BuildsFrom(const AssetLoad::File& file) {
        return Assets().Take(AssetLoad::Kind::ModelFileBytes, file.bytes.size(), file.path);
    }
    // The model description of the file, parsed once a load and shared.
    std::shared_ptr<const ModelDescription> Description(const std::string& path, const std::string& what);
    // "Data\Descriptions\<file>" loaded once a load and shared; an empty
    // document when it does not load.
    std::shared_ptr<const TiXmlDocument> Document(const std::string& file);

    // Whether the model "Data\Meshes\<name>" may be built now: not when it
    // is being built already (a cycle of levels of detail), nested too deep,
    // or past this model's count or the load's budget of models. Each kind
    // of refusal of a file is logged once a load.
    bool MayBuild(const std::string& name);
    void Enter(const std::string& name);
    void Leave() {
        chain_.pop_back();
        shown_.pop_back();
    }
    // The description path of the model built innermost, for log lines;
    // empty outside any.
    std::string CurrentPath() const { return shown_.empty() ? std::string() : shown_.back(); }

private:
    void LogOnce(const std::string& refusal, const std::string& line);

    ModelLoad*& slot_;
    // The description of the model loaded, as its caller spells it.
    std::string path_;
    AssetLoad& assets_;
    // Models within models through levels of detail.
    NestingDepth details_;
    // Keys of the models being built, outermost first.
    std::vector<std::string> chain_;
    // The same paths as the model descriptions spell them, for log lines.
    std::vector<std::string> shown_;
    int32_t models_ = 0;
};
