// CPLevel: the level loader.
#include "game/puzzle/PLevel.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "Render/PMaterialManager.h"
#include "Render/PRender.h"
#include "core/AssetLoad.h"
#include "core/FrameValues.h"
#include "core/PFileReader.h"
#include "core/PGlobalTimer.h"
#include "core/PLog.h"
#include "core/Settings.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "scene/BoundingBox.h"
#include "scene/PPhysics.h"
#include "scene/PRenderObject.h"

using plat::gfxx::D3DXMATRIX;
using plat::gfxx::D3DXQUATERNION;
using plat::gfxx::D3DXVECTOR3;

namespace {

// Where the block starts, in file axes, when the file names no start: off
// the board, so such a level is refused.
constexpr float kNoStart = 100.0f;
constexpr int32_t kModelLayerBase = 20;
constexpr int32_t kSceneryLayerBase = 0;
constexpr float kMansionScale = 0.01f;
constexpr float kLevelSize = 3000.0f;
constexpr float kBoardDepth = -4.0f;
constexpr float kShadowPlaneHeight = 0.5f;
constexpr float kTerrainHeight = -0.6f;
// The detail map repeats every 1 / kDetailRepeat units.
constexpr float kDetailRepeat = 0.2f;
constexpr float kTreeHalfHeight = 100.0f;
constexpr uint32_t kAmbientGrey = 0xFF7F7F7Fu;
constexpr float kAmbientLevel = 0.5f;
constexpr float kLightLevel = 0.99609375f;
constexpr float kLightRange = 10000.0f;

// Boards by level number mod 7; a negative remainder has none.
constexpr const char* kBoards[] = {"plane3.rdf", "plane.rdf", "plane3.rdf", "plane.rdf",
                                   "plane3.rdf", "plane2.rdf", "plane.rdf"};

// The look of every other tile kind; a door has one open and one shut.
constexpr std::pair<CPRefPtr<CPGameObject> CPLevel::*, const char*> kTileModels[] = {
    {&CPLevel::StrongModel, "strong.rdf"},         {&CPLevel::TeleEnterModel, "teleenter.rdf"},
    {&CPLevel::TeleExitModel, "teleexit.rdf"},     {&CPLevel::WeakModel, "weak.rdf"},
    {&CPLevel::RingModel, "ring.rdf"},             {&CPLevel::RingDoubleModel, "ringdouble.rdf"},
    {&CPLevel::RingOffModel, "ringoff.rdf"},       {&CPLevel::DoorModel, "door.rdf"},
    {&CPLevel::DoorShutModel, "doorshut.rdf"},
};

void SeedFromClock() { plat::SeedRand(plat::win::GetClock().TimeGetTime()); }

// Transforms every mesh of a model's tree, with its level-of-detail copies.
// A node that draws from the renderer's buffer shared by every load of its
// mesh has no vertices of its own to change: it takes the transform as its
// own part transform instead, and its subtree follows it.
void BakeModelTransform(const CPRefPtr<CPGameObject>& node, const D3DXMATRIX& matrix) {
    std::vector<CPRefPtr<CPGameObject>> copies = node->GetLevelsOfDetail();
    copies.insert(copies.begin(), node);
    const auto* const own = dynamic_cast<const CPRenderObject*>(node->GetRenderable().Get());
    if (node->GetKind() == CPGameObject::KindMesh && own != nullptr && own->GetMeshBuffer() != nullptr) {
        for (const CPRefPtr<CPGameObject>& copy : copies) {
            copy->SetPartMatrix(matrix);
        }
        node->UpdateTransform();
        return;
    }
    for (const CPRefPtr<CPGameObject>& copy : copies) {
        auto* const render = dynamic_cast<CPRenderObject*>(copy->GetRenderable().Get());
        if (copy->GetKind() == CPGameObject::KindMesh && render != nullptr) {
            render->TransformVertices(matrix);
        }
    }
    for (const CPRefPtr<CPGameObject>& child : node->GetChildren()) {
        BakeModelTransform(child, matrix);
    }
}

// Corners counter-clockwise from (-x, -y), facing up, opaque white.
std::vector<CPVertex> TerrainQuad(float width, float height) {
    const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    std::vector<CPVertex> quad(4);
    for (size_t i = 0; i < quad.size(); ++i) {
        const float u = corners[i][0] + 0.5f;
        const float v = corners[i][1] + 0.5f;
        quad[i] = CPVertex{corners[i][0] * width, corners[i][1] * height, kTerrainHeight, 0.0f, 0.0f, 1.0f,
                           0xFFFFFFFFu, 0, u, v, u * kDetailRepeat * width, v * kDetailRepeat * height};
    }
    return quad;
}

// The start must be a "player" record whose cell lies on the board.
bool HasStartOnBoard(const LevelFileData& data) {
    const LevelObjectRecord* start = nullptr;
    for (const LevelObjectRecord& record : data.Objects) {
        if (ClassifyLevelRecord(record.Name) == LevelRecordKind::Player) {
            start = &record;
        }
    }
    const D3DXVECTOR3 world = start != nullptr ? WorldPositionOf(*start) : D3DXVECTOR3();
    int32_t row = 0;
    int32_t column = 0;
    return start != nullptr && CPLevel::CellIndex(D3DXVECTOR3(world.x, world.y, 0.0f), row, column);
}

}  // namespace

// Everything the level's load reads and makes (records, models, the sky,
// textures, sounds) shares one file cache and one budget, and is refused
// whole past the live memory ceiling: the renderer keeps no sky of a
// refused level.
bool CPLevel::Load(const std::string& name, bool singleMode, bool timeMode) {
    return AssetLoad::Build(
        "Level " + LevelFilePath(name), [&](AssetLoad&) { return Build(name, singleMode, timeMode); },
        [] {
            if (CPRender* const render = GetRender()) {
                render->DropSky();
            }
        });
}

bool CPLevel::Build(const std::string& name, bool singleMode, bool timeMode) {
    LevelFileData data;
    CPFileReader reader(LevelFilePath(name));
    if (!ReadLevelFile(reader, data)) {
        return false;
    }
    if (!HasStartOnBoard(data)) {
        LogMessage(GetLogStream(), 0, "Level file %s: the start is not on the board", reader.GetPath().c_str());
        return false;
    }
    ResetPlayState();
    TimeMode = timeMode;
    SingleMode = singleMode;
    SeedFromClock();
    LevelNumber = LevelNumberOf(name);
    LoadSharedModels();
    CreateCameras();
    SetLevelLight();
    LevelSizeX = LevelSizeY = kLevelSize;
    SizeCollisionCells();
    PlaceRecords(data);
    TakeLevelPaths(data);
    PlaceBlockAtStart();
    LevelObject = services_->LoadModel("level1.rdf", kSceneryLayerBase);
    CreateSceneryTree();
    BuildTerrain(name);
    BuildSceneryTree();
    CreateOpponents(name);
    FinishLoad();
    loaded_ = true;
    return true;
}

void CPLevel::ResetPlayState() {
    PathViewActive = PathViewRequested = LightStepDone = PathViewCompleteSent = false;
    ArrowClickUp = ArrowClickDown = ArrowClickLeft = ArrowClickRight = ArrowPressLatch = false;
    ArrowHoverUp = ArrowHoverDown = ArrowHoverLeft = ArrowHoverRight = false;
    Fallen = BoxOpened = PlayClockRunning = OpeningDone = LidOpen = Crashed = false;
    PathViewClock = LevelClock = PlayTime = PlayerTime = LidAngle = 0.0f;
    Moves = 0;
    BoxCameraDistance = 25.0f;
    TileMinX = TileMinY = TileMaxX = TileMaxY = kNoBound;
}

// The models every level shares, the path and the sky; the tile grid
// emptied.
void CPLevel::LoadSharedModels() {
    MansionModel = services_->LoadModel("mansion.rdf", kModelLayerBase);
    MansionModel->SetStatic(1);
    D3DXMATRIX scaling;
    plat::gfxx::D3DXMatrixScaling(&scaling, kMansionScale, kMansionScale, kMansionScale);
    BakeModelTransform(MansionModel, scaling);
    SwitchLights();
    LoadPath();
    const int32_t board = LevelNumber % 7;
    if (board >= 0) {
        BoardModel = services_->LoadModel(kBoards[board], kModelLayerBase);
    }
    FinishModel = services_->LoadModel("finish.rdf", kModelLayerBase);
    PlateModel = services_->LoadModel("plate_" + std::to_string(board + 1) + ".rdf", kModelLayerBase);
    for (const auto& [model, file] : kTileModels) {
        this->*model = services_->LoadModel(file, kModelLayerBase);
    }
    for (auto& row : Cells) {
        for (TileCell& cell : row) {
            cell.Type = TileEmpty;
            cell.Sink = 0.0f;
        }
    }
    if (CPRender* const render = GetRender()) {
        render->LoadSky(1);
    }
    SeedFromClock();
    SkyModel = services_->LoadModel("skybox.rdf", kModelLayerBase);
    SkyModel->SetStatic(1);
}

// Without "Data\spline.spl" the level has no path view; play goes on.
void CPLevel::LoadPath() {
    CPFileReader reader(kSplineFile);
    CPRefPtr<CPSpline> spline(new CPSpline());
    if (!spline->BuildMesh(reader)) {
        LogMessage(GetLogStream(), 0, "No path from %s: the level has no path view", kSplineFile);
        return;
    }
    PathSpline = spline;
    D3DXVECTOR3 point;
    D3DXVECTOR3 direction;
    PathSpline->GetPointAtDistance(PathDistance * 200.0f, point, direction);
    PathCameraPosition = point * 0.05f;
    PathCameraDirection = direction;
}

// A level's own main path replaces the shared one; the others are the
// race's.
void CPLevel::TakeLevelPaths(const LevelFileData& data) {
    for (const SplineRecord& record : data.Paths) {
        CPRefPtr<CPSpline> spline(new CPSpline());
        if (spline->Build(record)) {
            AddLevelPath(spline);
        }
    }
}

void CPLevel::SetLevelLight() {
    Light.Type = plat::gfx::D3DLIGHT_DIRECTIONAL;
    Light.Ambient = {0.0f, 0.0f, 0.0f, 0.0f};
    Light.Range = kLightRange;
    Light.Direction = {0.0f, 0.0f, -1.0f};
    Light.Diffuse = {kLightLevel, kLightLevel, kLightLevel, 0.0f};
    Light.Specular = {kLightLevel, kLightLevel, kLightLevel, 0.0f};
    if (CPRender* const render = GetRender()) {
        render->SetAmbient(kAmbientGrey, kAmbientLevel, kAmbientLevel, kAmbientLevel);
        render->RestoreStates();
    }
    const plat::gfxx::D3DXVECTOR4 down(0.0f, 0.0f, -1.0f, 0.0f);
    const plat::gfxx::D3DXPLANE plane(0.0f, 0.0f, -1.0f, kShadowPlaneHeight);
    plat::gfxx::D3DXMatrixShadow(&ShadowMatrix, &down, &plane);
}

// The block waits above its start to drop in.
void CPLevel::PlaceBlockAtStart() {
    ArrowsModel = services_->LoadModel("arrows.rdf", kModelLayerBase);
    BlockModel = services_->LoadModel("cuboid_small1.rdf", kModelLayerBase);
    CubeModel = services_->LoadModel("cuboid_small1.rdf", kModelLayerBase);
    BlockShadowModel = services_->LoadModel("blockshadow.rdf", kModelLayerBase);
    BlockModel->SetPosition(D3DXVECTOR3(StartX, StartY, kDropInHeight));
    BlockModel->UpdateTransform();
    BlockModel->SetVisible(true);
    CubeModel->SetVisible(false);
    BlockModel->Add(kWorldOrderKey);
    StartCell = CellAt(D3DXVECTOR3(StartX, StartY, 0.0f));
    if (StartCell != nullptr && StartCell->Model) {
        StartCell->Model->UpdateBounds(StartCell->Model->GetWorldMatrix());
    }
    Block = BlockModel;
    PlatesLeft = static_cast<int32_t>(TileRecords.size()) - 1;
    BeginDropIn();
    PreviousPosition = BlockPosition;
}

void CPLevel::CreateSceneryTree() {
    if (g_Settings.quadlevels != 0) {
        QuadTree = std::make_unique<CPQuadTreeNode>();
    } else {
        BranchRoot = new CPLevelBranch();
    }
}

// One quad as large as the level, a little below the tiles: the colour map
// once over it, the detail map every five units.
void CPLevel::BuildTerrain(const std::string& name) {
    if (g_Settings.plane == 0.0f) {
        return;
    }
    LandModel = services_->LoadModel("land.rdf", kTerrainLayer);
    CPRefPtr<CPRenderObject> ground(dynamic_cast<CPRenderObject*>(LandModel->GetRenderable().Get()));
    if (!ground) {
        ground = new CPRenderObject(LandModel.Get());
        LandModel->SetRenderable(ground);
    }
    if (CPMaterialManager* const materials = GetMaterialManager()) {
        ground->SetMaterial(materials->GetMaterial(kTerrainLayer, "terrain2.fx",
                                                  {name + "\\color.dds", name + "\\detail1.dds"}));
    }
    LandModel->SetVisible(true);
    LandModel->SetStatic(1);
    ground->SetGeometry(TerrainQuad(LevelSizeX, LevelSizeY), {0, 1, 2, 0, 2, 3});
    // Its own quad, not the loaded mesh's shared buffer, is what is drawn.
    ground->SetBatchFlag(false);
    if (CPPhysics* const physics = GetPhysics()) {
        physics->AddStaticRenderObject(ground);
    }
}

// With the setting "static", static geometry met while the tree is built
// goes into the renderer's static buffers, locked whole meanwhile.
void CPLevel::BuildSceneryTree() {
    CPRender* const render = GetRender();
    CPIVertexBuffer* const buffer = g_Settings.staticMode != 0 && render != nullptr && render->GetStaticBlock()
                                        ? render->GetStaticBlock()->GetBuffer()
                                        : nullptr;
    const bool locked = buffer != nullptr && buffer->Lock(0, 0, true);
    // Unlocked however the build ends, so a refused level leaves the static
    // ring free for the next.
    const auto unlock = [](CPIVertexBuffer* held) { held->Unlock(); };
    const std::unique_ptr<CPIVertexBuffer, decltype(unlock)> held(locked ? buffer : nullptr, unlock);
    if (QuadTree) {
        const float half = 0.5f * std::max(LevelSizeX, LevelSizeY);
        QuadTree->SetBox(D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(half, half, kTreeHalfHeight));
        QuadTree->Build({}, 0);
    } else {
        BranchRoot->SetObjects({});
        BranchRoot->Build(0);
    }
}

void CPLevel::FinishLoad() {
    if (CPRender* const render = GetRender()) {
        render->WarmUpSky();
    }
    LinkCells();
    const D3DXVECTOR3 centre(0.5f * (TileMinX + TileMaxX), 0.5f * (TileMinY + TileMaxY), 0.0f);
    if (BoardModel) {
        BoardModel->SetPosition(D3DXVECTOR3(centre.x, centre.y, kBoardDepth));
        BoardModel->UpdateTransform();
    }
    BoxFocus = centre;
    if (CPGlobalTimer* const timer = GetGlobalTimer()) {
        timer->Update();
    }
    DeltaTime = 0.0f;
}

void CPLevel::PlaceRecords(const LevelFileData& data) {
    LevelObjectRecord start;
    start.Position = {kNoStart, kNoStart, 0.0f};
    BeginRaceRecords();
    for (const LevelObjectRecord& record : data.Objects) {
        const LevelRecordKind kind = ClassifyLevelRecord(record.Name);
        if (kind == LevelRecordKind::Player) {
            start = record;
            continue;
        }
        const bool isTile = kind == LevelRecordKind::Tile || (kind == LevelRecordKind::Che && !SingleMode);
        const D3DXVECTOR3 world = WorldPositionOf(record);
        if (!isTile) {
            const std::array<float, 4>& turn = record.Rotation;
            AddRaceRecord(RecordKindName(record.Name), world, D3DXQUATERNION(turn[0], turn[1], turn[2], turn[3]));
            continue;
        }
        const D3DXVECTOR3 position(world.x, world.y, 0.0f);
        const std::string text = TileTextOfRecord(record.Name);
        // A tile off the board is logged and not kept, so a rebuild and the
        // count of tiles left agree with the board.
        const int32_t type = AddTile(position, text);
        if (TileCell* const cell = CellAt(position)) {
            KeepTileRecord(TileRecord{position, text, type}, cell);
        }
    }
    StartX = WorldPositionOf(start).x;
    StartY = WorldPositionOf(start).y;
}

// A later tile on a cell replaces the earlier one, as on the board, so in
// the count of tiles left too: a tile counted that the board does not hold
// could never be used, and the level never won.
void CPLevel::KeepTileRecord(const TileRecord& record, const TileCell* cell) {
    const auto earlier = std::find_if(TileRecords.begin(), TileRecords.end(),
                                      [&](const TileRecord& kept) { return CellAt(kept.Position) == cell; });
    if (earlier == TileRecords.end()) {
        TileRecords.push_back(record);
        return;
    }
    LogMessage(GetLogStream(), 0, "Tile \"%s\" at (%g, %g) takes the cell of \"%s\", which is left out",
               record.Text.c_str(), record.Position.x, record.Position.y, earlier->Text.c_str());
    *earlier = record;
}
