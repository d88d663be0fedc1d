/*
 * Turns model descriptions and their mesh files into game-object trees. LoadModel opens one asset
 * load, and nested requests such as level-of-detail copies join it; LoadPart reads the file,
 * falling back once to wrong.rdf, and Build picks an animated model, an empty group or a mesh
 * model from the mesh spec. Node readers recurse through FinishNode, which reads the children and
 * then applies the node's description section. Sprites, lights, particle systems and
 * level-of-detail copies come from description records. Members set early in a load (load_,
 * shadowTextures_, currentMeshName_, animationMeshName_, nodes_) are read by later steps, so call
 * order matters.
 */
#include "scene/PMeshLibrary.h"

#include <algorithm>
#include <cstdio>

#include "Render/PMaterialManager.h"
#include "Render/PRender.h"
#include "core/Budgets.h"
#include "core/CheckedNumber.h"
#include "core/PFileReader.h"
#include "core/PLog.h"
#include "core/PTokenizer.h"
#include "core/Settings.h"
#include "core/TextUtils.h"
#include "scene/MeshFileReads.h"
#include "scene/ModelLoad.h"
#include "scene/PartAnimationFile.h"
#include "scene/PAnimatedObject.h"
#include "scene/PAnimation.h"
#include "scene/PAnimationRegistry.h"
#include "scene/PLight.h"
#include "scene/PRenderObject.h"
#include "scene/PSprite.h"
#include "scene/ParticleSource.h"
#include "script/PScriptManager.h"

using plat::gfxx::D3DXMATRIX;
using plat::gfxx::D3DXQUATERNION;
using plat::gfxx::D3DXVECTOR3;

namespace {

// The library the constructor registered, handed out by GetMeshLibrary.
CPMeshLibrary* g_MeshLibrary = nullptr;

// Loaded in place of an unreadable model; LoadPart does not fall back from this name itself, so
// the retry happens at most once.
const char* const kFallbackModel = "wrong.rdf";
constexpr uint32_t kNodeWord = 4;
// Fixed-size name field that starts each node record.
constexpr uint32_t kNameField = 260;
// One position vector and one quaternion: 3 * 4 + 4 * 4 = 28 bytes, the fields ReadNodeExt reads
// and the animated readers skip.
constexpr uint32_t kTransformSize = 28;
// A plain node's box: centre (12 bytes), a 4-byte gap, half extents (12), then a 68-byte tail, 12
// + 4 + 12 + 68 = 96.
constexpr uint32_t kBoxRecordSize = 96;
constexpr uint32_t kBoxGap = 4;
constexpr uint32_t kBoxTail = 68;
// The smallest node of each layout: the fixed fields and empty counts.
constexpr uint32_t kPlainNodeSize = kNodeWord + kNameField + 4 * 4;
// Node sizes are the per-entry sizes given to ReadMeshCount when a count of nodes of that layout
// is read.
constexpr uint32_t kP3dNodeSize = kNodeWord + kNameField + kTransformSize + MeshCollisionRecord::kFileSize + 4 * 4;
constexpr uint32_t kAnimatedNodeSize = kNameField + kTransformSize + 2 * MeshCollisionRecord::kFileSize + 2 * 4 + 2 * 4;
// A name and twelve floats.
constexpr uint32_t kLocatorSize = 4 + 12 * 4;

// An index past the end gives an empty field, so short records read their missing fields as empty
// text.
std::string Part(const std::vector<std::string>& parts, size_t index) {
    return index < parts.size() ? parts[index] : std::string();
}

float FloatPart(const std::vector<std::string>& parts, size_t index) { return TextToFloat(Part(parts, index)); }

// Three consecutive fields from first on; sprite records keep their position in fields 1 to 3.
D3DXVECTOR3 VectorParts(const std::vector<std::string>& parts, size_t first) {
    return {FloatPart(parts, first), FloatPart(parts, first + 1), FloatPart(parts, first + 2)};
}

// Checked against the lowercased mesh name, so "Car.P3D" selects the p3d node layout.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Negates the vector part; for a unit quaternion this is the inverse rotation. Both shape and node
// rotations from the files pass through it.
D3DXQUATERNION Conjugate(const D3DXQUATERNION& q) { return {-q.x, -q.y, -q.z, q.w}; }

// A box shape's part volume: half extents (sx/2, sz/2, sy/2) placed by the
// conjugated rotation and the shape's base lifted by half its height.
CPBoundingVolume ShapeVolume(const MeshCollisionRecord& shape) {
    // Size fields 1 and 2 swap roles: for size (2, 4, 6) the half extents are (1, 3, 2), and the
    // centre is lifted 2 on z, so the box sits on the shape's position.
    CPBoundingVolume volume(D3DXVECTOR3(), D3DXVECTOR3(shape.size[0] / 2, shape.size[2] / 2, shape.size[1] / 2));
    const D3DXQUATERNION rotation = Conjugate(shape.rotation);
    D3DXMATRIX turn;
    D3DXMATRIX move;
    D3DXMATRIX local;
    plat::gfxx::D3DXMatrixRotationQuaternion(&turn, &rotation);
    plat::gfxx::D3DXMatrixTranslation(&move, shape.position.x, shape.position.y, shape.position.z + shape.size[1] / 2);
    // Rotation first and translation second, so the box turns about its own centre before it is
    // placed.
    plat::gfxx::D3DXMatrixMultiply(&local, &turn, &move);
    volume.SetLocalMatrix(local);
    return volume;
}

// Physics geometry for every shape (when the node has an attachment) and a
// part volume for every box.
bool ReadShapes(CPFileReader& reader, CPGameObject& object) {
    int32_t count = 0;
    // A count that does not read makes the caller reject the node.
    if (!ReadMeshCount(reader, MeshCollisionRecord::kFileSize, count)) {
        return false;
    }
    // Absent on animated nodes whose body mass is not positive; their shapes then only give part
    // volumes.
    CPPhysicData* const physics = object.GetPhysicData().Get();
    for (int32_t i = 0; i < count; ++i) {
        MeshCollisionRecord shape;
        ReadCollisionRecord(reader, shape);
        if (physics != nullptr) {
            physics->AddShapeRecord(shape);
        }
        // Only box shapes become part volumes, which the object's pick box is built from.
        if (shape.kind == MeshCollisionRecord::KindBox) {
            object.AddPartVolume(ShapeVolume(shape));
        }
    }
    return true;
}

// The caller ensures there is at least one vertex. For x values from -1 to 3, the centre x is 1
// and the half extent is 2.
CPBoundingVolume VertexVolume(const std::vector<CPVertex>& vertices) {
    D3DXVECTOR3 minimum(vertices[0].x, vertices[0].y, vertices[0].z);
    D3DXVECTOR3 maximum = minimum;
    for (const CPVertex& v : vertices) {
        minimum = {std::min(minimum.x, v.x), std::min(minimum.y, v.y), std::min(minimum.z, v.z)};
        maximum = {std::max(maximum.x, v.x), std::max(maximum.y, v.y), std::max(maximum.z, v.z)};
    }
    return CPBoundingVolume((minimum + maximum) * 0.5f, (maximum - minimum) * 0.5f);
}

// Locators are read so the file is used whole; nothing takes their names
// or places. False when they do not read whole.
bool SkipLocators(CPFileReader& reader) {
    int32_t count = 0;
    bool fits = ReadMeshCount(reader, kLocatorSize, count);
    D3DXMATRIX place;
    // Each locator is a sized string and a matrix; the loop stops at the first one that fails to
    // read, and the matrix is discarded.
    for (int32_t i = 0; fits && i < count; ++i) {
        fits = SkipSizedString(reader) && ReadColumns(reader, place);
    }
    return fits;
}

// An empty parent drops the object. Failed child reads and particle systems whose parent is not
// found rely on this.
void Attach(const CPRefPtr<CPGameObject>& parent, const CPRefPtr<CPGameObject>& object) {
    if (parent) {
        parent->AddChild(object);
    }
}

}  // namespace

CPMeshLibrary* GetMeshLibrary() { return g_MeshLibrary; }

// The newest library replaces any earlier registration.
CPMeshLibrary::CPMeshLibrary() { g_MeshLibrary = this; }

CPMeshLibrary::~CPMeshLibrary() {
    // Cleared only while it still points here, so a library built later stays registered.
    if (g_MeshLibrary == this) {
        g_MeshLibrary = nullptr;
    }
}

// ---- Models -----------------------------------------------------------------

CPRefPtr<CPGameObject> CPMeshLibrary::LoadModel(const std::string& name, int32_t layerOffset) {
    // A load is already running, for example a level-of-detail copy requested during Build: it
    // joins that load and skips the layer check below.
    if (load_ != nullptr) {
        return LoadPart(name, layerOffset);
    }
    // The layer offset is checked only at the outermost request; a refusal returns no model.
    if (!CheckNumber(static_cast<float>(layerOffset), kAnyLayer,
                     {"Data\\Meshes\\" + name, {}, "layer offset", "the model is not loaded"})) {
        return nullptr;
    }
    // A load refused half way may have left its shadow textures on.
    shadowTextures_.active = false;
    CPRefPtr<CPGameObject> root;
    // root stays empty unless the build body reaches LoadPart; LoadPart dereferences load_, so it
    // is only called with a running load.
    AssetLoad::Build("Model Data\\Meshes\\" + name, [&](AssetLoad& assets) {
        const ModelLoad load(load_, name, assets);
        root = LoadPart(name, layerOffset);
    });
    return root;
}

CPRefPtr<CPGameObject> CPMeshLibrary::LoadPart(const std::string& name, int32_t layerOffset) {
    // A refusal from the running load gives no model.
    if (!load_->MayBuild(name)) {
        return nullptr;
    }
    const std::string path = "Data\\Meshes\\" + name;
    const std::shared_ptr<const AssetLoad::File> file = load_->Read(path, "Model " + name);
    // The shadow textures are reset before the fallback, so it does not inherit them. An
    // unreadable fallback returns empty.
    if (!file->read) {
        shadowTextures_.active = false;
        return name == kFallbackModel ? nullptr : LoadPart(kFallbackModel, layerOffset);
    }
    if (!load_->BuildsFrom(*file)) {
        return nullptr;
    }
    const std::shared_ptr<const ModelDescription> description = load_->Description(path, "Model " + name);
    // Enter and Leave bracket Build. The Parsing scope closes before Leave.
    load_->Enter(name);
    CPRefPtr<CPGameObject> root;
    {
        const AssetLoad::Parsing parsing(load_->Assets(), path);
        root = Build(name, *description, layerOffset);
    }
    load_->Leave();
    // Reset so the next model starts without these shadow textures unless its own description sets
    // them.
    shadowTextures_.active = false;
    return root;
}

CPRefPtr<CPGameObject> CPMeshLibrary::Build(const std::string& name, const ModelDescription& description,
                                            int32_t layerOffset) {
    if (!description.GetShadowTextures().empty()) {
        // Three comma fields, with missing ones left empty. They stay active until the LoadPart
        // that set them ends, and ApplyMaterials uses them for every node built meanwhile.
        const std::vector<std::string> parts = CPTokenizer::Split(description.GetShadowTextures(), ",", true);
        shadowTextures_ = {Part(parts, 0), Part(parts, 1), Part(parts, 2), true};
    }
    const std::string& spec = description.GetMeshSpec();
    const std::vector<std::string> items = CPTokenizer::Split(spec, ";", true);
    CPRefPtr<CPGameObject> root;
    // "anim;name,file;..." lists animations. "empty" gives a group holding only short-form
    // sprites. Anything else names a mesh file.
    if (!items.empty() && items[0] == "anim") {
        root = BuildAnimatedModel(items, description, layerOffset);
    } else if (spec == "empty") {
        root = new CPGameObject(CPGameObject::KindGroup, "empty");
        PartRecords records(root, load_->CurrentPath());
        // A refused sprite attachment drops the whole model.
        root = AddSprites(records, description, layerOffset, false) ? root : nullptr;
    } else {
        root = BuildMeshModel(name, description, layerOffset);
    }
    // The document comes from load_->Document, so models of one load that name the same file share
    // it.
    if (root && !description.GetDescription().empty()) {
        root->SetDescriptionFile(description.GetDescription());
        root->SetDescription(load_->Document(description.GetDescription()));
    }
    return root;
}

CPRefPtr<CPGameObject> CPMeshLibrary::BuildMeshModel(const std::string& name, const ModelDescription& description,
                                                     int32_t layerOffset) {
    // Must be set before any node is read: ApplyDescription, called from FinishNode, passes into
    // ShareGeometry, which keys shared buffers by this name.
    currentMeshName_ = description.GetMeshSpec();
    ToLowerText(currentMeshName_);
    const bool p3d = EndsWith(currentMeshName_, "p3d");
    const std::shared_ptr<const AssetLoad::File> file =
        load_->Read("Data\\Meshes\\" + description.GetMeshSpec(), "Model " + name + ", its mesh");
    CPRefPtr<CPGameObject> root;
    if (file->read && load_->BuildsFrom(*file)) {
        CPFileReader reader(file->path, std::span<const uint8_t>(file->bytes));
        // A fresh depth counter for this file's EnterNode and LeaveNode calls. When that limit
        // refused the file, no separate damage message is written.
        nodes_ = NestingDepth("Mesh file " + file->path, "its nodes", "model " + name + " is left out");
        root = ReadMeshRoots(reader, name, p3d, description, layerOffset);
        if (!root && !nodes_.Refused()) {
            LogMessage(GetLogStream(), 0, "Mesh file %s is damaged; model %s is left out", file->path.c_str(),
                       name.c_str());
        }
    }
    if (root) {
        AddLines(root, description);
    }
    // Without a root, the records below are still walked, but nothing is attached and the result
    // stays empty.
    PartRecords records(root, load_->CurrentPath());
    // A depth refusal while attaching a sprite or a light drops the whole model.
    if (!AddSprites(records, description, layerOffset, true) || !AddLights(records, description)) {
        return nullptr;
    }
    AddLods(root, description, layerOffset);
    AddParticleSystems(root, description);
    return root;
}

CPRefPtr<CPGameObject> CPMeshLibrary::ReadMeshRoots(CPFileReader& reader, const std::string& name, bool p3d,
                                                    const ModelDescription& description, int32_t layerOffset) {
    int32_t rootCount = 0;
    // A 4-byte header, then the count of root nodes, checked against the smallest node size of the
    // layout.
    if (!SkipBytes(reader, 4) || !ReadMeshCount(reader, p3d ? kP3dNodeSize : kPlainNodeSize, rootCount)) {
        return nullptr;
    }
    const auto readNode = [&]() {
        return p3d ? ReadNodeExt(reader, description, layerOffset) : ReadNode(reader, description, layerOffset);
    };
    CPRefPtr<CPGameObject> root;
    // A single root node becomes the model root. Any other count, zero included, gives a group
    // named after the model, and the loop stops at the first node that fails.
    if (rootCount == 1) {
        root = readNode();
    } else {
        root = new CPGameObject(CPGameObject::KindGroup, name);
        for (int32_t i = 0; i < rootCount && root; ++i) {
            const CPRefPtr<CPGameObject> node = readNode();
            if (node) {
                root->AddChild(node);
            } else {
                root = nullptr;
            }
        }
    }
    // Trailing locators are read only when bytes remain; if they do not read whole, the model is
    // rejected.
    if (!root || (!reader.IsAtEnd() && !SkipLocators(reader))) {
        return nullptr;
    }
    // Matrices and bounds are computed once the whole tree exists.
    root->UpdateTransform();
    return root;
}

CPRefPtr<CPGameObject> CPMeshLibrary::BuildAnimatedModel(const std::vector<std::string>& items,
                                                         const ModelDescription& description, int32_t layerOffset) {
    CPRefPtr<CPGameObject> root;
    // Each item after "anim" is "animation name,mesh file". The first file that reads builds the
    // tree, and later files only add their animation to nodes matching by name.
    for (size_t i = 1; i < items.size(); ++i) {
        const std::vector<std::string> parts = CPTokenizer::Split(items[i], ",", true);
        animationMeshName_ = Part(parts, 1);
        const std::string what = "Animation " + Part(parts, 0) + " of " + load_->CurrentPath();
        const std::shared_ptr<const AssetLoad::File> file = load_->Read("Data\\Meshes\\" + animationMeshName_, what);
        if (!file->read || !load_->BuildsFrom(*file)) {
            continue;
        }
        CPFileReader reader(file->path, std::span<const uint8_t>(file->bytes));
        nodes_ = NestingDepth("Animated mesh file " + file->path, "its nodes", "it is left out");
        // A damaged file is logged and the loop goes on. A root built by an earlier file stays as
        // it is.
        if (!ReadAnimatedFile(reader, root, description, layerOffset, Part(parts, 0)) && !nodes_.Refused()) {
            LogMessage(GetLogStream(), 0, "Animated mesh file %s is damaged", reader.GetPath().c_str());
        }
        if (root) {
            root->UpdateTransform();
        }
    }
    // A sprite refusal drops the model even when every file was read.
    AddLods(root, description, layerOffset);
    PartRecords records(root, load_->CurrentPath());
    return AddSprites(records, description, layerOffset, false) ? root : nullptr;
}

bool CPMeshLibrary::ReadAnimatedFile(CPFileReader& reader, CPRefPtr<CPGameObject>& root,
                                     const ModelDescription& description, int32_t layerOffset,
                                     const std::string& animationName) {
    // An 8-byte file header comes first.
    if (!SkipBytes(reader, 8)) {
        return false;
    }
    if (!root) {
        root = ReadNodeAnimated(reader, description, layerOffset, animationName);
        return static_cast<bool>(root);
    }
    // With a tree already built, the root's name field is skipped. Its animation is merged by
    // walking the existing nodes rather than building new ones.
    return SkipBytes(reader, kNameField) && AddNodeAnimation(root, reader, layerOffset, animationName);
}

// ---- Node readers -----------------------------------------------------------

CPRefPtr<CPGameObject> CPMeshLibrary::ReadNode(CPFileReader& reader, const ModelDescription& description,
                                               int32_t layerOffset) {
    std::string name;
    // EnterNode comes last, so an early failure never leaves a level entered. Each entered level
    // is left in FinishNode.
    if (!SkipBytes(reader, kNodeWord) || !ReadNameField(reader, name) || !EnterNode()) {
        return nullptr;
    }
    const CPRefPtr<CPGameObject> object(new CPGameObject(CPGameObject::KindMesh, name));
    const CPRefPtr<CPRenderObject> mesh(new CPRenderObject(object.Get()));
    object->SetRenderable(mesh);
    std::vector<CPVertex> vertices;
    std::vector<uint16_t> indices;
    int32_t boxes = 0;
    bool fits = ReadVertices(reader, vertexColour_, vertices) && ReadIndices(reader, indices) &&
                ReadMeshCount(reader, kBoxRecordSize, boxes);
    // The geometry is handed over even after a failed read. FinishNode then discards the node.
    mesh->SetGeometry(std::move(vertices), std::move(indices));
    // The per-box layout follows kBoxRecordSize: centre, gap, half extents, tail.
    for (int32_t i = 0; fits && i < boxes; ++i) {
        D3DXVECTOR3 centre;
        D3DXVECTOR3 half;
        ReadVector(reader, centre);
        SkipBytes(reader, kBoxGap);
        ReadVector(reader, half);
        SkipBytes(reader, kBoxTail);
        object->AddPartVolume(CPBoundingVolume(centre, half));
    }
    const auto readChild = [&] { return ReadNode(reader, description, layerOffset); };
    // FinishNode runs even when reading failed, so LeaveNode balances the EnterNode above.
    return FinishNode(object, fits, reader, kPlainNodeSize, readChild, description, layerOffset);
}

CPRefPtr<CPGameObject> CPMeshLibrary::ReadNodeExt(CPFileReader& reader, const ModelDescription& description,
                                                  int32_t layerOffset) {
    std::string name;
    D3DXVECTOR3 position;
    D3DXQUATERNION rotation;
    MeshCollisionRecord body;
    if (!SkipBytes(reader, kNodeWord) || !ReadNameField(reader, name) || !ReadVector(reader, position) ||
        !ReadQuaternion(reader, rotation) || !ReadBodyRecord(reader, name, body) || !EnterNode()) {
        return nullptr;
    }
    const CPRefPtr<CPGameObject> object(new CPGameObject(CPGameObject::KindMesh, name));
    // Every p3d node gets a physics attachment carrying its body record.
    const CPRefPtr<CPPhysicData> physics(new CPPhysicData(object.Get()));
    physics->SetBodyRecord(body);
    object->SetPhysicData(physics);
    object->SetPosition(position);
    object->SetRotation(Conjugate(rotation));
    const CPRefPtr<CPRenderObject> mesh(new CPRenderObject(object.Get()));
    object->SetRenderable(mesh);
    std::vector<CPVertex> vertices;
    std::vector<uint16_t> indices;
    bool fits = ReadVertices(reader, vertexColour_, vertices) && ReadIndices(reader, indices);
    // An empty vertex list leaves the default bounding volume.
    if (fits && !vertices.empty()) {
        object->SetBoundingVolume(VertexVolume(vertices));
    }
    mesh->SetGeometry(std::move(vertices), std::move(indices));
    // Collision shapes follow the geometry in the file.
    fits = fits && ReadShapes(reader, *object);
    const auto readChild = [&] { return ReadNodeExt(reader, description, layerOffset); };
    return FinishNode(object, fits, reader, kP3dNodeSize, readChild, description, layerOffset);
}

CPRefPtr<CPGameObject> CPMeshLibrary::FinishNode(const CPRefPtr<CPGameObject>& object, bool fits,
                                                 CPFileReader& reader, uint32_t childSize,
                                                 const std::function<CPRefPtr<CPGameObject>()>& readChild,
                                                 const ModelDescription& description, int32_t layerOffset) {
    int32_t children = 0;
    // The child count is checked against the layout's smallest node size.
    fits = fits && ReadMeshCount(reader, childSize, children);
    for (int32_t i = 0; fits && i < children; ++i) {
        const CPRefPtr<CPGameObject> child = readChild();
        fits = static_cast<bool>(child);
        // A child that fails ends the loop. The partly built node is then dropped along with the
        // children already attached.
        Attach(fits ? object : nullptr, child);
    }
    // Runs before the failure return, so the nesting count balances for failed nodes too.
    LeaveNode();
    if (!fits) {
        return nullptr;
    }
    // Applied after the children, so part animations see the whole subtree and shared buffers see
    // the final geometry.
    ApplyDescription(object, description.SectionFor(object->GetName()), layerOffset);
    return object;
}

CPRefPtr<CPAnimation> CPMeshLibrary::ReadAnimation(const std::string& name, CPFileReader& reader) {
    // With a registry, the animation is requested from it under the key "node&file"; otherwise
    // each read builds its own.
    if (CPAnimationRegistry* const registry = CPAnimationRegistry::Instance()) {
        return registry->GetAnimation(name, reader, vertexColour_);
    }
    CPRefPtr<CPAnimation> animation(new CPAnimation(name));
    // A failed read gives nothing, which fails the node.
    return animation->Read(reader, vertexColour_) ? animation : nullptr;
}

CPRefPtr<CPGameObject> CPMeshLibrary::ReadNodeAnimated(CPFileReader& reader, const ModelDescription& description,
                                                       int32_t layerOffset, const std::string& animationName) {
    std::string name;
    MeshCollisionRecord body;
    MeshCollisionRecord bounds;
    // Unlike the other layouts there is no leading word. The transform is skipped, and the body
    // and bounds records are read.
    if (!ReadNameField(reader, name) || !SkipBytes(reader, kTransformSize) || !ReadBodyRecord(reader, name, body) ||
        !ReadCollisionRecord(reader, bounds) || !EnterNode()) {
        return nullptr;
    }
    const CPRefPtr<CPGameObject> object(new CPGameObject(CPGameObject::KindAnimatedMesh, name));
    // A physics attachment only when the body mass is positive.
    if (body.mass > 0.0f) {
        const CPRefPtr<CPPhysicData> physics(new CPPhysicData(object.Get()));
        physics->SetBodyRecord(body);
        object->SetPhysicData(physics);
    }
    const CPRefPtr<CPAnimatedObject> animated(new CPAnimatedObject);
    animated->SetOwner(object.Get());
    object->SetRenderable(animated);
    const CPRefPtr<CPAnimation> animation = ReadAnimation(name + "&" + animationMeshName_, reader);
    bool fits = static_cast<bool>(animation);
    if (fits) {
        animated->AddAnimation(animationName, animation);
        // A bounds record with positive mass gives a box volume; otherwise the animation's own
        // volume is used.
        object->SetBoundingVolume(bounds.mass > 0.0f ? ShapeVolume(bounds) : animation->GetBoundingVolume());
    }
    fits = fits && ReadShapes(reader, *object);
    const auto readChild = [&] { return ReadNodeAnimated(reader, description, layerOffset, animationName); };
    return FinishNode(object, fits, reader, kAnimatedNodeSize, readChild, description, layerOffset);
}

bool CPMeshLibrary::AddNodeAnimation(const CPRefPtr<CPGameObject>& node, CPFileReader& reader, int32_t layerOffset,
                                     const std::string& animationName) {
    // Transform and both records are skipped: the node already exists from the first file.
    if (!SkipBytes(reader, kTransformSize + 2 * MeshCollisionRecord::kFileSize) || !EnterNode()) {
        return false;
    }
    const CPRefPtr<CPAnimation> animation = ReadAnimation(node->GetName() + "&" + animationMeshName_, reader);
    // Empty when the node's render part is not animated; the animation is then read only to move
    // past it.
    auto* const animated = dynamic_cast<CPAnimatedObject*>(node->GetRenderable().Get());
    int32_t shapes = 0;
    int32_t children = 0;
    // Shapes are skipped as count times record size: 3 shapes skip 3 * kFileSize bytes.
    bool fits = animation && ReadMeshCount(reader, MeshCollisionRecord::kFileSize, shapes) &&
                SkipBytes(reader, static_cast<uint32_t>(shapes) * MeshCollisionRecord::kFileSize) &&
                ReadMeshCount(reader, kAnimatedNodeSize, children);
    // The animation is stored even when the counts after it fail.
    if (animation && animated != nullptr) {
        animated->AddAnimation(animationName, animation);
    }
    for (int32_t i = 0; fits && i < children; ++i) {
        std::string name;
        // A child the tree does not have cannot be skipped: its size is
        // unknown, so the rest of the file is left unread.
        const CPRefPtr<CPGameObject> child = ReadNameField(reader, name) ? node->GetDirectChild(name) : nullptr;
        fits = child && AddNodeAnimation(child, reader, layerOffset, animationName);
    }
    LeaveNode();
    return fits;
}

// ---- Records ----------------------------------------------------------------

void CPMeshLibrary::AddLines(const CPRefPtr<CPGameObject>& root, const ModelDescription& description) {
    // Each key point is "x,y,z".
    for (const std::string& point : description.GetLineKeyPoints()) {
        root->AddLineKeyPoint(VectorParts(CPTokenizer::Split(point, ",", true), 0));
    }
    unsigned int colour = 0;
    // Hex text: "ff0000" gives 0x00FF0000, with alpha 0. Text that does not parse keeps the
    // default 0xFF4E4E4E.
    if (!description.GetLineColor().empty() && std::sscanf(description.GetLineColor().c_str(), "%x", &colour) == 1) {
        root->SetLineColor(colour);
    }
}

void CPMeshLibrary::AddLods(const CPRefPtr<CPGameObject>& root, const ModelDescription& description,
                            int32_t layerOffset) {
    // No root means no level-of-detail models are loaded.
    if (!root) {
        return;
    }
    for (const std::string& record : description.GetLods()) {
        const std::vector<std::string> parts = CPTokenizer::Split(record, ",", true);
        const std::string model = Part(parts, 0);
        // Records are "model,distance". "null" keeps an empty entry with its distance; other
        // models load inside the running load.
        const CPRefPtr<CPGameObject> copy = model == "null" ? nullptr : LoadModel(model, layerOffset);
        root->AddLOD(copy, TextToInt(Part(parts, 1)));
    }
}

CPMeshLibrary::PartRecords::PartRecords(const CPRefPtr<CPGameObject>& model, const std::string& path)
    : root(model), depth("Model " + path, "its parts", "the model is left out") {
    if (root) {
        parts.emplace(root);
    }
}

CPGameObject* CPMeshLibrary::PartRecords::Holder(const std::string& parent, bool orRoot) const {
    // The root's own name is matched first, then the registered parts. An unknown name gives the
    // root only when orRoot is set.
    if (parent == root->GetName()) {
        return root.Get();
    }
    CPGameObject* const found = parts->Find(parent);
    return found != nullptr || !orRoot ? found : root.Get();
}

bool CPMeshLibrary::PartRecords::Attach(CPGameObject* holder, const CPRefPtr<CPGameObject>& part) {
    // No holder means the part is dropped without error.
    if (holder == nullptr) {
        return true;
    }
    // The new part's level is the holder's plus one, widened to 64 bits before the depth check.
    if (!depth.Admits(int64_t{parts->LevelOf(*holder)} + 1)) {
        return false;
    }
    parts->Attach(*holder, part);
    return true;
}

bool CPMeshLibrary::AddSprites(PartRecords& records, const ModelDescription& description, int32_t layerOffset,
                               bool longForm) {
    // Fields: 0 name, 1-3 position, 4 half size, 5 parent, 6-8 facing vector, 9 facing value (long
    // form only).
    for (const std::string& record : description.GetSprites()) {
        const std::vector<std::string> parts = CPTokenizer::Split(record, ",", true);
        const std::string name = Part(parts, 0);
        const float half = FloatPart(parts, 4);
        const CPRefPtr<CPGameObject> object(new CPGameObject(CPGameObject::KindSprite, name));
        const CPRefPtr<CPSprite> sprite(new CPSprite(half));
        sprite->SetLinkedObject(object.Get());
        object->SetRenderable(sprite);
        object->SetShadow(false);
        object->SetStatic(0);
        // Long-form sprites take a facing only when field 9 is set. Short-form sprites get a cube
        // bounding volume of half size, e.g. 2 gives a 4-wide cube.
        if (longForm && !Part(parts, 9).empty()) {
            sprite->SetFacing(VectorParts(parts, 6), FloatPart(parts, 9));
        } else if (!longForm) {
            object->SetBoundingVolume(CPBoundingVolume(D3DXVECTOR3(), D3DXVECTOR3(half, half, half)));
        }
        object->SetPosition(VectorParts(parts, 1));
        ApplyDescription(object, description.SectionNamed(name), layerOffset);
        const std::string parent = Part(parts, 5);
        // Without a root, the sprite is built and then dropped.
        if (!records.root) {
            continue;
        }
        // An empty parent means the root. An unknown parent falls back to the root in long form
        // and drops the sprite in short form.
        CPGameObject* const holder = parent.empty() ? records.root.Get() : records.Holder(parent, longForm);
        if (!records.Attach(holder, object)) {
            return false;
        }
    }
    return true;
}

bool CPMeshLibrary::AddLights(PartRecords& records, const ModelDescription& description) {
    // Fields: 0 name, 1 parent, 3-5 position, 6-8 colour, 9 range, 10 linear attenuation; field 2
    // is not read.
    for (const std::string& record : description.GetLights()) {
        const std::vector<std::string> parts = CPTokenizer::Split(record, ",", true);
        const CPRefPtr<CPGameObject> object(new CPGameObject(CPGameObject::KindLight, Part(parts, 0)));
        plat::gfx::D3DLIGHT9 record9{};
        record9.Type = plat::gfx::D3DLIGHT_POINT;
        // One colour with alpha 0 serves as diffuse, specular and ambient.
        const plat::gfx::D3DCOLORVALUE colour{FloatPart(parts, 6), FloatPart(parts, 7), FloatPart(parts, 8), 0.0f};
        record9.Diffuse = colour;
        record9.Specular = colour;
        record9.Ambient = colour;
        record9.Range = FloatPart(parts, 9);
        record9.Attenuation1 = FloatPart(parts, 10);
        const CPRefPtr<CPLight> light(new CPLight(record9));
        light->SetOwner(object.Get());
        object->SetRenderable(light);
        object->SetShadow(false);
        const float range = record9.Range;
        // Bounds are a cube with half extent equal to the range, so range 10 gives a 20-wide cube.
        object->SetBoundingVolume(CPBoundingVolume(D3DXVECTOR3(), D3DXVECTOR3(range, range, range)));
        object->SetPosition(VectorParts(parts, 3));
        if (!records.root) {
            continue;
        }
        // An unknown parent drops the light; the root is never used as a fallback here.
        if (!records.Attach(records.Holder(Part(parts, 1), false), object)) {
            return false;
        }
    }
    return true;
}

void CPMeshLibrary::AddParticleSystems(const CPRefPtr<CPGameObject>& root, const ModelDescription& description) {
    // Fields: 0 name, 1 parent, 2-4 position, 5 interval, 6 onward definitions.
    for (const std::string& record : description.GetParticleSystems()) {
        const std::vector<std::string> parts = CPTokenizer::Split(record, ",", true);
        const std::string name = Part(parts, 0);
        // Snow systems are left out when the weather setting is 0.
        if (g_Settings.weather == 0 && (name == "snow" || name == "snow2" || name == "snow3")) {
            continue;
        }
        // The min keeps records shorter than six fields from reading past the end; they give no
        // definitions.
        const std::vector<std::string> definitions(parts.begin() + std::min<size_t>(parts.size(), 6), parts.end());
        const CPRefPtr<CPGameObject> object = MakeParticleObject(name, definitions, FloatPart(parts, 5));
        object->SetPosition(VectorParts(parts, 2));
        if (!root) {
            continue;
        }
        const std::string parent = Part(parts, 1);
        // The parent is matched only against the root and its direct children. Otherwise Attach
        // gets nothing and the object is dropped.
        Attach(parent == root->GetName() ? root : root->GetDirectChild(parent), object);
    }
}

CPRefPtr<CPGameObject> CPMeshLibrary::CreateParticleObject(const std::vector<std::string>& definitions,
                                                           float interval) {
    return MakeParticleObject("psystem", definitions, interval);
}

CPRefPtr<CPGameObject> CPMeshLibrary::MakeParticleObject(const std::string& name,
                                                         const std::vector<std::string>& definitions, float interval) {
    const CPRefPtr<CPGameObject> object(new CPGameObject(CPGameObject::KindParticles, name));
    // Without a particle source the object is still returned, with no system.
    if (CPParticleSource* const particles = CPParticleSource::Instance()) {
        object->SetParticleSystem(particles->CreateSystem(object.Get(), definitions, interval));
    }
    object->SetShadow(false);
    // A fixed unit cube of bounds, centred on the object.
    object->SetBoundingVolume(CPBoundingVolume(D3DXVECTOR3(), D3DXVECTOR3(0.5f, 0.5f, 0.5f)));
    return object;
}

void CPMeshLibrary::LoadPartAnimation(const std::string& file, PartAnimationTable& table) {
    // Built apart from the table: the failure callback clears it, so a failed load changes
    // nothing. On success same-named entries are replaced and the others are kept.
    PartAnimationTable built;
    AssetLoad::Build(
        "Part animation " + file,
        [&](AssetLoad& load) {
            for (const auto& [name, keys] : PartAnimations(load, file, "Part animation " + file)->parts) {
                const CPRefPtr<CPPartAnimation> animation(new CPPartAnimation);
                animation->SetKeys(keys);
                built[name] = animation;
            }
        },
        [&] { built.clear(); });
    for (auto& [name, animation] : built) {
        table[name] = animation;
    }
}

std::shared_ptr<const PartAnimationFile> CPMeshLibrary::PartAnimations(AssetLoad& load, const std::string& file,
                                                                       const std::string& what) {
    return load.Parsed<PartAnimationFile>("Data\\Animations\\" + file, what, PartAnimationFile::Read);
}

// ---- Node keys --------------------------------------------------------------

void CPMeshLibrary::ApplyDescription(const CPRefPtr<CPGameObject>& object, const ModelDescription::Section& section,
                                     int32_t layerOffset) {
    // Named by the description being built, whose file a refusal names.
    const std::string built = load_ != nullptr ? load_->CurrentPath() : std::string();
    // Outside a running load, the build is named after the object.
    const std::string what = built.empty() ? "Model " + object->GetName() : built;
    AssetLoad::Build(what, [&](AssetLoad& load) { ApplySection(object, section, layerOffset, load); });
}

void CPMeshLibrary::ApplySection(const CPRefPtr<CPGameObject>& object, const ModelDescription::Section& section,
                                 int32_t layerOffset, AssetLoad& load) {
    const auto value = [&section](const char* key) -> const std::string* {
        const auto found = section.find(key);
        return found == section.end() ? nullptr : &found->second;
    };
    // Materials come first, so the shadow-material choice inside sees the shadow flag as it was
    // before this section's "shadow" key.
    ApplyMaterials(object, section, layerOffset, load);
    if (const std::string* visible = value("visible")) {
        object->SetVisible(TextToInt(*visible) != 0);
    }
    if (const std::string* shadow = value("shadow")) {
        object->SetShadow(TextToInt(*shadow) != 0);
    }
    if (const std::string* param = value("param")) {
        object->SetParam(*param);
    }
    if (const std::string* collision = value("collision")) {
        object->SetCollidable(TextToInt(*collision) != 0);
    }
    if (const std::string* flame = value("flametype")) {
        object->SetFlameType(TextToInt(*flame));
    }
    const std::string* texture = value("texturefile1");
    // The text before the first '.' of texturefile1 plus "_fire.tga": "rock.tga" gives
    // "rock_fire.tga", and with no texture it is "_fire.tga".
    const std::string burn = (texture == nullptr ? "" : texture->substr(0, texture->find('.'))) + "_fire.tga";
    CPMaterialManager* const materials = GetMaterialManager();
    if (materials != nullptr && load.Exists("Data\\Textures\\" + burn)) {
        object->SetBurnMaterial(materials->GetMaterial(20, "holey.fx", {burn}));
    }
    if (const std::string* script = value("script"); script && GetScriptManager() != nullptr) {
        object->SetScript(GetScriptManager()->FindScript(*script));
    }
    // Vertex effects and shared buffers exclude each other: a node with effects keeps its own
    // vertices.
    if (const std::string* effects = value("vertexeffect")) {
        ApplyVertexEffects(object, *effects);
    } else {
        ShareGeometry(object);
    }
    if (const std::string* animations = value("animation")) {
        ApplyPartAnimations(object, *animations, load);
    }
}

void CPMeshLibrary::ApplyMaterials(const CPRefPtr<CPGameObject>& object, const ModelDescription::Section& section,
                                   int32_t layerOffset, AssetLoad& load) {
    const auto text = [&section](const char* key) {
        const auto found = section.find(key);
        return found == section.end() ? std::string() : found->second;
    };
    std::string effect = text("effectfile");
    // Texture 1 always takes the first slot, even when empty; textures 2 to 4 are added only when
    // their keys are present.
    std::vector<std::string> textures{text("texturefile1")};
    for (const char* key : {"texturefile2", "texturefile3", "texturefile4"}) {
        if (section.count(key) != 0) {
            textures.push_back(text(key));
        }
    }
    if (shadowTextures_.active) {
        const std::string shadowTexture = shadowTextures_.prefix + "\\" + object->GetName() + shadowTextures_.suffix;
        // The effect loses its last three characters: "metal.fx" becomes "metal" before
        // effectSuffix is appended.
        const std::string shadowEffect =
            effect.substr(0, effect.size() < 3 ? effect.size() : effect.size() - 3) + shadowTextures_.effectSuffix;
        // The shadow variant is used only when both its texture and its effect exist.
        if (load.Exists("Data\\Textures\\" + shadowTexture) && load.Exists("Data\\Effects\\" + shadowEffect)) {
            textures.push_back(shadowTexture);
            effect = shadowEffect;
        }
    }
    CPMaterialManager* const materials = GetMaterialManager();
    // Without a manager no material is set, and no shadow material either.
    if (materials == nullptr) {
        return;
    }
    // A "type" that fails the check reads as 0. The layer adds the model's offset, so type 3 with
    // offset 10 gives layer 13.
    const int32_t type =
        ReadCheckedInt(text("type"), kAnyLayer,
                       {load_ != nullptr ? load_->CurrentPath() : "A model description", object->GetName(), "type",
                        "it reads as 0"})
            .value_or(0);
    const int32_t layer = type + layerOffset;
    const CPRefPtr<CPMaterial> material = materials->GetMaterial(layer, effect, textures);
    if (object->HasShadow()) {
        CPRender* const render = GetRender();
        // holey.fx gets a layer-16 holey_shadow.fx material over the same textures; any other
        // effect gets the renderer's shadow material, or none.
        object->SetShadowMaterial(effect == "holey.fx" ? materials->GetMaterial(16, "holey_shadow.fx", textures)
                                  : render != nullptr  ? render->GetShadowMaterial()
                                                       : nullptr);
    }
    // The material goes to the render part by its class. Lights and particle holders get none.
    CPRenderable* const part = object->GetRenderable().Get();
    if (auto* const mesh = dynamic_cast<CPRenderObject*>(part)) {
        mesh->SetMaterial(material);
    } else if (auto* const animated = dynamic_cast<CPAnimatedObject*>(part)) {
        animated->SetMaterial(material);
    } else if (auto* const sprite = dynamic_cast<CPSprite*>(part)) {
        sprite->SetLinkedRef(material);
    }
}

void CPMeshLibrary::ApplyVertexEffects(const CPRefPtr<CPGameObject>& object, const std::string& list) {
    const std::string file = load_ != nullptr ? load_->CurrentPath() : "A model description";
    // Entries are separated by ";", each one "name arg,arg,...". An entry CPVertexModifier::Create
    // refuses is skipped.
    for (const std::string& entry : CPTokenizer::Split(list, ";", true)) {
        const std::vector<std::string> words = CPTokenizer::Split(entry, " ", true);
        std::unique_ptr<CPVertexModifier> modifier = CPVertexModifier::Create(
            Part(words, 0), CPTokenizer::Split(Part(words, 1), ",", true), file, object->GetName());
        if (!modifier) {
            continue;
        }
        CPRenderable* const part = object->GetRenderable().Get();
        if (auto* const mesh = dynamic_cast<CPRenderObject*>(part)) {
            mesh->AddModifier(std::move(modifier));
            mesh->SetModifiersEnabled(true);
            // Mesh and animated parts with effects stop being static; sprites already are not
            // static from AddSprites.
            object->SetStatic(0);
        } else if (auto* const animated = dynamic_cast<CPAnimatedObject*>(part)) {
            animated->AddModifier(std::move(modifier));
            animated->SetModifiersEnabled(true);
            object->SetStatic(0);
        } else if (auto* const sprite = dynamic_cast<CPSprite*>(part)) {
            sprite->AddModifier(std::move(modifier));
            sprite->SetModifiersEnabled(true);
        }
    }
}

// Static nodes draw from one renderer buffer per mesh file and node name
// and drop their own copies ("car" keeps them). A node without vertices
// has nothing to share, and a buffer the renderer could not make leaves the
// node drawing from its own vertices.
void CPMeshLibrary::ShareGeometry(const CPRefPtr<CPGameObject>& object) {
    auto* const mesh = dynamic_cast<CPRenderObject*>(object->GetRenderable().Get());
    CPRender* const render = GetRender();
    // Only mesh nodes not yet batched, not named "road", with vertices and a renderer, share
    // buffers. The batch flag makes repeat calls return here.
    if (mesh == nullptr || object->GetKind() != CPGameObject::KindMesh || mesh->GetBatchFlag() ||
        object->GetName() == "road" || render == nullptr || mesh->GetVertexCount() == 0) {
        return;
    }
    // For example, "house.p3d" + "door" gives "house.p3ddoor", so nodes with one name in one mesh
    // file share buffers.
    const std::string key = currentMeshName_ + object->GetName();
    std::shared_ptr<MeshBufferRecord> buffers =
        render->GetMeshBuffers(key, mesh->GetLocalVertices().data(), mesh->GetIndices().data(),
                               mesh->GetVertexCount(), mesh->GetIndexCount());
    if (!buffers || !buffers->IsDrawable()) {
        return;
    }
    mesh->SetMeshBuffer(key, std::move(buffers));
    mesh->SetBatchFlag(true);
    // "car" keeps its own vertices alongside the shared buffer.
    if (object->GetName() != "car") {
        mesh->DropGeometry();
    }
}

// Each part named gets an animation of its own over the keys the file
// read once gives every part and entry naming them.
void CPMeshLibrary::ApplyPartAnimations(const CPRefPtr<CPGameObject>& object, const std::string& list,
                                        AssetLoad& load) {
    std::vector<CPRefPtr<CPGameObject>> subtree;
    // The subtree includes the object itself.
    object->CollectSubtree(subtree);
    const std::string model = load_ != nullptr ? load_->CurrentPath() : object->GetName();
    // Entries are "animation name,file", separated by ";". Each node whose name the file lists
    // gets its own animation, stored under the entry's name.
    for (const std::string& entry : CPTokenizer::Split(list, ";", true)) {
        const std::vector<std::string> parts = CPTokenizer::Split(entry, ",", true);
        const std::string file = Part(parts, 1);
        const std::shared_ptr<const PartAnimationFile> animations =
            PartAnimations(load, file, "Part animation " + file + " of " + model);
        for (const CPRefPtr<CPGameObject>& node : subtree) {
            const auto found = animations->parts.find(node->GetName());
            if (found == animations->parts.end()) {
                continue;
            }
            const CPRefPtr<CPPartAnimation> animation(new CPPartAnimation);
            animation->SetKeys(found->second);
            animation->SetTarget(node.Get());
            node->AddAnimation(Part(parts, 0), animation);
        }
    }
}
