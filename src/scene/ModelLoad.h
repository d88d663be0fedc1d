#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <tinyxml.h>

#include "scene/ModelDescription.h"

// What one outermost model load shares among the models it makes, its own
// and those of its levels of detail however nested: every file read once
// (model descriptions, mesh files, description documents), the chain of
// models being built, so that a model met again within it is left out
// whatever the spelling of its name, and a budget, since every level of
// detail may name many more: of models, and of the bytes they are built
// from (a file counts once for each model built from it).
class ModelLoad {
public:

    // A file of the game as the load read it.
    struct File {
        std::string path;  // as log lines name it
        bool read = false;
        std::vector<uint8_t> bytes;
    };

    // Becomes the current load (slot points to it) while it lives; name is
    // the model loaded.
    ModelLoad(ModelLoad*& slot, const std::string& name);
    ~ModelLoad() { slot_ = nullptr; }
    ModelLoad(const ModelLoad&) = delete;
    ModelLoad& operator=(const ModelLoad&) = delete;

    // The file, read at its first use in the load; a file that cannot be
    // read is logged once, as what. Each use counts against the budget.
    const File& Read(const std::string& path, const std::string& what);
    // The model description of the file, parsed at its first use; each
    // model gets its own copy, since building one adds sections to it.
    ModelDescription Description(const File& file);
    // "Data\Descriptions\<file>" loaded at its first use; an empty document
    // when it does not load.
    std::shared_ptr<const TiXmlDocument> Document(const std::string& file);

    // Whether the model "Data\Meshes\<name>" may be built now: not when it
    // is being built already (a cycle of levels of detail), nested too deep,
    // or past the budget. Each kind of refusal of a file is logged once.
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
    void LogOnce(const std::string& line);

    ModelLoad*& slot_;
    // The description of the model loaded, as its caller spells it.
    std::string path_;
    std::unordered_map<std::string, File> files_;
    std::unordered_map<std::string, ModelDescription> descriptions_;
    std::unordered_map<std::string, std::shared_ptr<const TiXmlDocument>> documents_;
    // Keys of the models being built, outermost first.
    std::vector<std::string> chain_;
    // The same paths as the model descriptions spell them, for log lines.
    std::vector<std::string> shown_;
    int32_t models_ = 0;
    uint64_t bytes_ = 0;
    std::unordered_set<std::string> logged_;
};
