#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/NestingDepth.h"
#include "core/PRefPtr.h"
#include "scene/ModelDescription.h"
#include "scene/ModelParts.h"
#include "scene/PGameObject.h"

class AssetLoad;
class CPFileReader;
class CPAnimation;
class ModelLoad;
struct PartAnimationFile;

// Builds game-object trees from model descriptions (".rdf" files in
// "Data\Meshes") and the mesh files they name: plain and p3d node trees,
// frame-animated trees, sprites, lights, particle holders and
// level-of-detail copies, each node dressed by the keys of its section.
// Loads share materials, mesh buffers, vertex animations and particle
// definitions; every load makes a new tree.
class CPMeshLibrary {
public:
    using PartAnimationTable = std::unordered_map<std::string, CPRefPtr<CPPartAnimation>>;

    CPMeshLibrary();
    virtual ~CPMeshLibrary();
    CPMeshLibrary(const CPMeshLibrary&) = delete;
    CPMeshLibrary& operator=(const CPMeshLibrary&) = delete;

    // A new tree for the description name (with its extension); a missing
    // description gives "wrong.rdf". None when neither loads, when the mesh
    // file is missing or damaged, when its nodes and parts nest deeper than
    // kMostNestingLevels, or when layerOffset lies beyond the layer range. layerOffset is added to the render layer of every material
    // chosen. The levels of detail of one load share what it read (see
    // ModelLoad); one that would be built within itself, nest too deep or
    // pass the load's budget is left empty.
    CPRefPtr<CPGameObject> LoadModel(const std::string& name, int32_t layerOffset);
    // A bare particle holder named "psystem" (shots place and attach it);
    // it needs the particle source, not the library.
    static CPRefPtr<CPGameObject> CreateParticleObject(const std::vector<std::string>& definitions, float interval);
    // One part animation per part of "Data\Animations\<file>" into table,
    // the keys shared with every other user in the load under way; a missing
    // or damaged file adds nothing.
    void LoadPartAnimation(const std::string& file, PartAnimationTable& table);
    // The node keys of section on object.
    void ApplyDescription(const CPRefPtr<CPGameObject>& object, const ModelDescription::Section& section,
                          int32_t layerOffset);

    // Node readers over a reader at the node's first byte; none (and the
    // reader left somewhere inside) when the node does not fit the file.
    CPRefPtr<CPGameObject> ReadNode(CPFileReader& reader, const ModelDescription& description, int32_t layerOffset);
    CPRefPtr<CPGameObject> ReadNodeExt(CPFileReader& reader, const ModelDescription& description, int32_t layerOffset);
    CPRefPtr<CPGameObject> ReadNodeAnimated(CPFileReader& reader, const ModelDescription& description, int32_t layerOffset,
                                            const std::string& animationName);
    // Another animation for an animated tree already built, from a further
    // file of the same tree; the caller has read the node's name. False
    // when the file does not fit the tree.
    bool AddNodeAnimation(const CPRefPtr<CPGameObject>& node, CPFileReader& reader, int32_t layerOffset,
                          const std::string& animationName);

    uint32_t GetVertexColour() const { return vertexColour_; }
    void SetVertexColour(uint32_t colour) { vertexColour_ = colour; }
    const std::string& GetCurrentMeshName() const { return currentMeshName_; }

private:
    struct ShadowTextures {
        std::string prefix;
        std::string suffix;
        std::string effectSuffix;
        bool active = false;
    };

    // A model within the current load.
    CPRefPtr<CPGameObject> LoadPart(const std::string& name, int32_t layerOffset);
    CPRefPtr<CPGameObject> Build(const std::string& name, const ModelDescription& description, int32_t layerOffset);
    CPRefPtr<CPGameObject> BuildMeshModel(const std::string& name, const ModelDescription& description,
                                          int32_t layerOffset);
    CPRefPtr<CPGameObject> BuildAnimatedModel(const std::vector<std::string>& items, const ModelDescription& description,
                                              int32_t layerOffset);
    CPRefPtr<CPGameObject> ReadMeshRoots(CPFileReader& reader, const std::string& name, bool p3d,
                                         const ModelDescription& description, int32_t layerOffset);
    bool ReadAnimatedFile(CPFileReader& reader, CPRefPtr<CPGameObject>& root, const ModelDescription& description,
                          int32_t layerOffset, const std::string& animationName);

    void AddLods(const CPRefPtr<CPGameObject>& root, const ModelDescription& description, int32_t layerOffset);
    // The root of the model being built (none when it has none) and its
    // parts, which the records of sprites and lights hang theirs from.
    struct PartRecords {
        PartRecords(const CPRefPtr<CPGameObject>& model, const std::string& path);
        // The root, or the part the root's FindChild finds, or the root
        // when nothing is found and orRoot is set; else null.
        CPGameObject* Holder(const std::string& parent, bool orRoot) const;
        // Hangs the part from holder (nothing when it is null); false when
        // that would nest the model's parts too deep.
        bool Attach(CPGameObject* holder, const CPRefPtr<CPGameObject>& part);

        CPRefPtr<CPGameObject> root;
        std::optional<ModelParts> parts;
        NestingDepth depth;
    };

    // False when a record's part would nest too deep: the model is refused.
    bool AddSprites(PartRecords& records, const ModelDescription& description, int32_t layerOffset, bool longForm);
    bool AddLights(PartRecords& records, const ModelDescription& description);
    void AddParticleSystems(const CPRefPtr<CPGameObject>& root, const ModelDescription& description);
    static CPRefPtr<CPGameObject> MakeParticleObject(const std::string& name,
                                                     const std::vector<std::string>& definitions, float interval);
    void AddLines(const CPRefPtr<CPGameObject>& root, const ModelDescription& description);

    CPRefPtr<CPAnimation> ReadAnimation(const std::string& name, CPFileReader& reader);
    void ApplySection(const CPRefPtr<CPGameObject>& object, const ModelDescription::Section& section,
                      int32_t layerOffset, AssetLoad& load);
    void ApplyMaterials(const CPRefPtr<CPGameObject>& object, const ModelDescription::Section& section,
                        int32_t layerOffset, AssetLoad& load);
    void ApplyVertexEffects(const CPRefPtr<CPGameObject>& object, const std::string& list);
    void ShareGeometry(const CPRefPtr<CPGameObject>& object);
    void ApplyPartAnimations(const CPRefPtr<CPGameObject>& object, const std::string& list, AssetLoad& load);
    static std::shared_ptr<const PartAnimationFile> PartAnimations(AssetLoad& load, const std::string& file,
                                                                   const std::string& what);
    // Reads the children, then applies the node's section; none when the
    // node did not fit.
    CPRefPtr<CPGameObject> FinishNode(const CPRefPtr<CPGameObject>& object, bool fits, CPFileReader& reader,
                                      uint32_t childSize, const std::function<CPRefPtr<CPGameObject>()>& readChild,
                                      const ModelDescription& description, int32_t layerOffset);
    bool EnterNode() { return nodes_.Enter(); }
    void LeaveNode() { nodes_.Leave(); }

    uint32_t vertexColour_ = 0xFFFFFFFF;
    std::string currentMeshName_;
    ShadowTextures shadowTextures_;
    // The file name of the current item of an animated model; vertex
    // animations are registered under node name + "&" + it.
    std::string animationMeshName_;
    // The outermost load under way, if any.
    ModelLoad* load_ = nullptr;
    // Node nesting of the file being read.
    NestingDepth nodes_{"", "", ""};
};

CPMeshLibrary* GetMeshLibrary();
