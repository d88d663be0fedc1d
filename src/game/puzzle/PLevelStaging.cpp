// CPLevel's staging: the mansion's lights and the level light, the two
// cameras, the path view between levels, the direction arrows, the puzzle
// reset and the links and drop-in of the tiles.

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "DynamicSky/PDynamicSky.h"
#include "Render/PBloom.h"
#include "Render/PRender.h"
#include "core/FrameValues.h"
#include "core/PLog.h"
#include "core/Settings.h"
#include "game/puzzle/PLevel.h"
#include "scene/RayQuery.h"

using plat::gfxx::D3DXMATRIX;
using plat::gfxx::D3DXVECTOR3;
using plat::gfxx::D3DXVECTOR4;

namespace {

// The motion blur smears the picture by the speed of the player's car.
void FeedMotionBlur(CPRender& render, CPBloom::VelocitySource source) {
    if (auto* const bloom = dynamic_cast<CPBloom*>(render.GetPostEffect())) {
        bloom->SetVelocitySource(std::move(source));
    }
}

// The path view never advances by more than a tenth of a second a pass.
constexpr float kFrameClamp = 0.1f;
constexpr float kFadeHalf = 0.5f;
constexpr float kPathScale = 200.0f;
constexpr float kWorldScale = 0.05f;
constexpr float kPathLift = 7.5f;
constexpr float kPathEasing = 1.5f;
constexpr float kOrbitRadius = 100.0f;
// A full turn in seven seconds.
constexpr float kOrbitRate = 0.8975979f;
constexpr float kOrbitDelay = 1.0f;
constexpr float kOrbitTime = 5.0f;
constexpr int32_t kStoryLevel = 30;

constexpr float kPickLength = 100000.0f;
// Tiles come down from this height and take this long over their entry,
// one after another in grid order.
constexpr float kStageHeight = 40.0f;
constexpr float kStageSpread = 0.5f;

const D3DXVECTOR3 kUp(0.0f, 0.0f, 1.0f);

// The least downward share of the light's direction that casts a shadow,
// and the shadow's height over the tiles.
constexpr float kLeastShadowSlope = 0.25f;
constexpr float kShadowLift = 0.02f;

float PathStep() { return std::min(DeltaTime, kFrameClamp); }

void Fade(float x) {
    if (CPRender* const render = GetRender()) {
        render->FadeToWhite(x);
    }
}

void Draw(const CPRefPtr<CPGameObject>& object) {
    CPRender* const render = GetRender();
    if (render != nullptr && object && render->GetRenderBlock()) {
        render->GetRenderBlock()->DrawObject(object);
    }
}

struct Arrow {
    const char* name;
    bool CPLevel::*hover;
};

constexpr Arrow kArrows[] = {
    {"up", &CPLevel::ArrowHoverUp},
    {"down", &CPLevel::ArrowHoverDown},
    {"left", &CPLevel::ArrowHoverLeft},
    {"right", &CPLevel::ArrowHoverRight},
};

constexpr const char* kHighlight = "_a";

// The far-plane point under a pixel of the configured screen.
D3DXVECTOR3 FarPointUnder(const CPPerspectiveCamera& view, int32_t x, int32_t y) {
    const float width = static_cast<float>(std::max(g_Settings.screenWidth, 1));
    const float height = static_cast<float>(std::max(g_Settings.screenHeight, 1));
    const D3DXVECTOR4 device(2.0f * static_cast<float>(x) / width - 1.0f,
                             1.0f - 2.0f * static_cast<float>(y) / height, 1.0f, 1.0f);
    D3DXVECTOR4 world;
    plat::gfxx::D3DXVec4Transform(&world, &device, &view.GetViewProjectionInverse());
    return D3DXVECTOR3(world.x / world.w, world.y / world.w, world.z / world.w);
}

// Links the first matching cell in grid order into the first slot and
// each further one into the next, which so ends with the last.
template <class Matches>
void LinkMatching(CPLevel::Grid& cells, TileCell& from, size_t firstSlot, const Matches& matches) {
    bool first = true;
    for (int32_t row = 0; row < level_geometry::kGridSize; ++row) {
        for (int32_t column = 0; column < level_geometry::kGridSize; ++column) {
            if (!matches(cells[row][column])) {
                continue;
            }
            from.Links[first ? firstSlot : firstSlot + 1] = CellLink{row, column};
            first = false;
        }
    }
}

}  // namespace

void CPLevel::BeginStaging() {
    if (CPRender* const render = GetRender()) {
        render->AddFrameHook(this, [this] {
            TakeSunLight();
            SubmitLight();
        });
        FeedMotionBlur(*render, [this] {
            const auto* const vehicle = dynamic_cast<const CPPlayer*>(Player.Get());
            return vehicle != nullptr ? vehicle->GetCarVelocity() : D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f);
        });
    }
}

// The sky is the level's: the menu after it draws none, so its pictures
// and weather go with it.
void CPLevel::EndStaging() {
    if (CPRender* const render = GetRender()) {
        render->RemoveFrameHooks(this);
        FeedMotionBlur(*render, nullptr);
        render->DropSky();
    }
    ReleaseCameras();
    for (const CPRefPtr<CPCamera>& camera : {PathCamera, BoxCamera}) {
        if (camera) {
            camera->Withdraw();
        }
    }
}

// Lights

void CPLevel::SwitchLights() {
    LightSteps = level_lights::BuildSteps();
    const LevelLightStep* const own = level_lights::StepOf(LightSteps, LevelNumber);
    if (own == nullptr) {
        LogMessage(GetLogStream(), 0, "Level %d has no place on the path; the mansion stays dark", LevelNumber);
        PathDistance = 0.0f;
        return;
    }
    PathDistance = own->PathDistance;
    for (int32_t level = 1; level <= LevelNumber; ++level) {
        ShowLamps(*level_lights::StepOf(LightSteps, level));
    }
}

void CPLevel::ShowLamps(const LevelLightStep& step) const {
    for (size_t i = 0; i < step.ShowNames.size(); ++i) {
        ShowPart(MansionModel, step.ShowNames[i], true);
        ShowPart(MansionModel, step.HideNames[i], false);
    }
}

void CPLevel::ShowPart(const CPRefPtr<CPGameObject>& model, const std::string& name, bool visible) const {
    if (!model) {
        return;
    }
    if (const CPRefPtr<CPGameObject> part = model->FindChild(name)) {
        part->SetVisible(visible);
    }
}

// Once the sky is warmed up, its sun shines through the level light: its
// direction and colours; the rest of the record stays the level's. A sky
// without a sun leaves the level its own light.
void CPLevel::TakeSunLight() {
    const CPRender* const render = GetRender();
    const CPDynamicSky* const sky = render != nullptr ? render->GetSky() : nullptr;
    if (sky == nullptr || !sky->IsWarmedUp() || !sky->HasSunLight()) {
        return;
    }
    const plat::gfx::D3DLIGHT9& sun = sky->GetSunLight();
    Light.Direction = sun.Direction;
    Light.Diffuse = sun.Diffuse;
    Light.Specular = sun.Specular;
}

// A level whose file did not load never set its light: it has none to give.
void CPLevel::SubmitLight() const {
    CPRender* const render = GetRender();
    if (render != nullptr && Light.Type != 0) {
        render->AddFrameLight(Light);
    }
}

// Cameras

void CPLevel::CreateCameras() {
    ReleaseCameras();
    for (const CPRefPtr<CPCamera>& camera : {PathCamera, BoxCamera}) {
        if (camera) {
            camera->Withdraw();
        }
    }
    PathCamera = new CPCamera();
    BoxCamera = new CPCamera();
}

void CPLevel::AttachCameras() {
    if (camerasAttached_ || !PathCamera || !BoxCamera) {
        return;
    }
    PathCamera->AttachToLayer(kPathLayer);
    BoxCamera->AttachToLayer(kBoxLayer);
    PathCamera->AttachSecondViewToLayer(kPathSecondLayer);
    camerasAttached_ = true;
}

void CPLevel::ReleaseCameras() {
    ReleaseLayerWorlds();
    if (!camerasAttached_) {
        return;
    }
    for (const int32_t layer : {kPathLayer, kBoxLayer, kPathSecondLayer}) {
        PathCamera->ReleaseRenderLayer(layer);
    }
    camerasAttached_ = false;
}

void CPLevel::UpdateCameras() {
    for (const CPRefPtr<CPCamera>& camera : {PathCamera, BoxCamera}) {
        if (camera) {
            camera->FixedView = true;
        }
    }
    CPRender* const render = GetRender();
    if (render != nullptr && BoxCamera) {
        render->SetCurrentCamera(BoxCamera->View);
    }
    for (const CPRefPtr<CPCamera>& camera : {PathCamera, BoxCamera}) {
        if (camera) {
            camera->Update();
        }
    }
}

// Path view

void CPLevel::PathViewFade() {
    if (!PathViewRequested) {
        return;
    }
    PathViewClock += PathStep();
    if (PathViewClock <= kFadeHalf) {
        Fade(1.0f - 2.0f * PathViewClock);
    } else {
        PathViewActive = true;
        services_->SendCommand("main", "game_back", "");
        services_->SendCommand("game_interface", "show_level", "");
        if (LevelNumber == kStoryLevel) {
            services_->SendCommand("main", "story4", "");
        }
        Fade(2.0f * (PathViewClock - kFadeHalf));
    }
    if (PathViewClock >= 2.0f * kFadeHalf) {
        PathViewRequested = false;
        PathViewClock = 0.0f;
    }
}

// The camera flies on until it reaches the next level's place, where that
// level's lamps come on. A level without a next place has arrived at once.
void CPLevel::PathViewFlight() {
    if (PathViewActive && !PathViewRequested && !LightStepDone) {
        const LevelLightStep* const own = level_lights::StepOf(LightSteps, LevelNumber);
        const LevelLightStep* const next = level_lights::StepOf(LightSteps, LevelNumber + 1);
        if (own == nullptr || next == nullptr) {
            LogMessage(GetLogStream(), 0, "Level %d has no next room on the path; the path view ends at once",
                       LevelNumber);
            LightStepDone = true;
            PathViewClock = 0.0f;
            SendComplete2();
        } else if (PathDistance >= next->PathDistance) {
            ShowLamps(*next);
            LightStepDone = true;
            PathViewClock = 0.0f;
            if (!own->HasOrbit()) {
                SendComplete2();
            }
        } else {
            PathDistance += PathStep();
        }
    }
    if (LightStepDone) {
        PathViewClock += PathStep();
        if (PathViewClock >= kOrbitTime && !PathViewCompleteSent) {
            SendComplete2();
        }
    }
}

void CPLevel::SendComplete2() {
    PathViewCompleteSent = true;
    services_->SendCommand("game_interface", "complete2", "1");
}

void CPLevel::PlacePathCamera() {
    if (!PathCamera) {
        return;
    }
    const LevelLightStep* const own = level_lights::StepOf(LightSteps, LevelNumber);
    if (LightStepDone && own != nullptr && own->HasOrbit() && PathViewClock >= kOrbitDelay) {
        const float angle = PathViewClock * kOrbitRate;
        const D3DXVECTOR3 eye =
            own->OrbitCentre + D3DXVECTOR3(kOrbitRadius * std::cos(angle), kOrbitRadius * std::sin(angle), 0.0f);
        PathCamera->SetView(eye, own->OrbitCentre, kUp);
        return;
    }
    D3DXVECTOR3 point;
    D3DXVECTOR3 tangent;
    if (!PathPoint(PathDistance * kPathScale, point, tangent)) {
        return;
    }
    const D3DXVECTOR3 target = point * kWorldScale + D3DXVECTOR3(0.0f, 0.0f, kPathLift);
    const float ease = kPathEasing * PathStep();
    PathCameraPosition += (target - PathCameraPosition) * ease;
    PathCameraDirection += (tangent - PathCameraDirection) * ease;
    PathCamera->SetView(PathCameraPosition, PathCameraPosition + PathCameraDirection, kUp);
}

// The path is closed, so places beyond its length wrap round it.
bool CPLevel::PathPoint(float distance, D3DXVECTOR3& point, D3DXVECTOR3& direction) {
    point = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    direction = point;
    const float length = PathSpline ? PathSpline->GetTotalLength() : 0.0f;
    if (!(length > 0.0f)) {
        return false;
    }
    if ((distance < 0.0f || distance > length) && !pathPastEndLogged_) {
        LogMessage(GetLogStream(), 0, "The path is %g units long; the place %g is taken round it", length, distance);
        pathPastEndLogged_ = true;
    }
    float wrapped = std::fmod(distance, length);
    if (wrapped < 0.0f) {
        wrapped += length;
    }
    PathSpline->GetPointAtDistance(wrapped, point, direction);
    return true;
}

// The sky travels with the path camera's eye. The path camera's view is
// what shows round the puzzle as well, so the sky stands above the ground
// there too.
void CPLevel::DrawSky() const {
    if (SkyModel && PathCamera) {
        SkyModel->SetPosition(PathCamera->View->GetEye());
        SkyModel->UpdateTransform();
        Draw(SkyModel);
    }
}

bool CPLevel::DrawPathView() const {
    if (!PathViewActive) {
        return false;
    }
    Draw(MansionModel);
    return true;
}

// The block's shadow

// A light that skims the board, or comes from below, casts no shadow; nor
// does a hidden block, or one that falls, as it leaves the board behind.
// The shadow lies a little above the tiles so that it does not fight them
// for depth.
void CPLevel::DrawBlockShadow() {
    if (!BlockShadowModel || !Block || !Block->IsVisible() || Falling) {
        return;
    }
    D3DXVECTOR3 light(Light.Direction.x, Light.Direction.y, Light.Direction.z);
    plat::gfxx::D3DXVec3Normalize(&light, &light);
    if (light.z > -kLeastShadowSlope) {
        return;
    }
    const D3DXVECTOR4 along(light, 0.0f);
    const plat::gfxx::D3DXPLANE tileTops(0.0f, 0.0f, -1.0f, kShadowLift);
    D3DXMATRIX flatten;
    plat::gfxx::D3DXMatrixShadow(&flatten, &along, &tileTops);
    BlockShadowModel->UpdateBounds(Block->GetWorldMatrix() * flatten);
    Draw(BlockShadowModel);
}

// Arrows

void CPLevel::UpdateArrowHover() {
    for (const Arrow& arrow : kArrows) {
        this->*arrow.hover = false;
    }
    // A falling block, off the board or down through the finish, rolls no
    // more: no arrow is offered round it.
    if (!ArrowsModel || !BoxCamera || Falling) {
        return;
    }
    const LevelInput input = services_->ReadInput();
    const CPPerspectiveCamera& view = *BoxCamera->View;
    RayQuery query;
    query.origin = view.GetEye();
    const D3DXVECTOR3 towards = FarPointUnder(view, input.CursorX, input.CursorY) - query.origin;
    plat::gfxx::D3DXVec3Normalize(&query.direction, &towards);
    query.length = kPickLength;
    ArrowsModel->IntersectRay(query);

    const std::string hit = query.hitObject ? query.hitObject->GetName() : std::string();
    for (const Arrow& arrow : kArrows) {
        ShowPart(ArrowsModel, std::string(arrow.name) + kHighlight, false);
    }
    for (const Arrow& arrow : kArrows) {
        if (hit == arrow.name) {
            this->*arrow.hover = true;
            ShowPart(ArrowsModel, hit + kHighlight, true);
        }
    }
    for (const Arrow& arrow : kArrows) {
        ShowPart(ArrowsModel, arrow.name, static_cast<bool>(query.hitObject));
    }
}

// Reset and links

void CPLevel::ResetPuzzle() {
    ArrowClickUp = ArrowClickDown = ArrowClickLeft = ArrowClickRight = false;
    ArrowPressLatch = false;
    ArrowHoverUp = ArrowHoverDown = ArrowHoverLeft = ArrowHoverRight = false;
    Moves = 0;
    for (const TileRecord& record : TileRecords) {
        AddTile(record.Position, record.Text);
    }
    Fallen = false;
    AnimatingCells.clear();
    LevelClock = 0.0f;
    SwitchLights();
    D3DXVECTOR3 point;
    D3DXVECTOR3 tangent;
    if (PathPoint(PathDistance * kPathScale, point, tangent)) {
        PathCameraPosition = point * kWorldScale;
        PathCameraDirection = tangent;
    }
    PlayTime = PlayerTime = 0.0f;
    PlayClockRunning = false;
    BoxOpened = false;
    OpeningDone = false;
    LidOpen = false;
    PlaceBlockForDropIn();
    services_->SendCommand("game_interface", "switch", "0");
    PlatesLeft = static_cast<int32_t>(TileRecords.size()) - 1;
    BeginDropIn();
    LinkCells();
}

// The block stands upright above its start, in the world and shown; the
// second block object hides.
void CPLevel::PlaceBlockForDropIn() {
    if (BlockModel) {
        BlockModel->SetRotation(plat::gfxx::D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f));
        BlockModel->SetPosition(D3DXVECTOR3(StartX, StartY, kDropInHeight));
        BlockModel->UpdateTransform();
        BlockModel->SetVisible(true);
    }
    if (CubeModel) {
        CubeModel->SetVisible(false);
    }
    if (BlockModel) {
        BlockModel->Add(kWorldOrderKey);
    }
    if (StartCell != nullptr && StartCell->Model) {
        StartCell->Model->UpdateBounds(StartCell->Model->GetWorldMatrix());
    }
    Block = BlockModel;
}

void CPLevel::LinkCells() {
    if (TileRecords.empty()) {
        LogMessage(GetLogStream(), 0, "The level has no tiles to bring in");
    }
    StageTiles();
    for (auto& row : Cells) {
        for (TileCell& cell : row) {
            if (cell.Type == TileRing || cell.Type == TileRingDouble) {
                LinkRing(cell, true);
            } else if (cell.Type == TileRingOff) {
                LinkRing(cell, false);
            } else if (cell.Type == TileTeleEnter) {
                LinkTeleport(cell);
            }
        }
    }
}

// Tile n of N (in grid order) waits 0.5 n / N of its one-second entry and
// starts as high as the rest of the entry carries it, so every tile lands
// at z 0 when its clock reaches 1. The tile keeps its turn while it moves.
void CPLevel::StageTiles() {
    const float step = TileRecords.empty() ? 0.0f : kStageSpread / static_cast<float>(TileRecords.size());
    int32_t k = 0;
    for (auto& row : Cells) {
        for (TileCell& cell : row) {
            if (cell.Type == TileEmpty) {
                continue;
            }
            cell.AnimDirection = -1.0f;
            cell.Sink = 0.0f;
            cell.AnimClock = static_cast<float>(k) * step;
            if (cell.Model) {
                D3DXMATRIX lifted = cell.Model->GetWorldMatrix();
                lifted._43 = kStageHeight - kStageHeight * cell.AnimClock;
                cell.Model->UpdateBounds(lifted);
            }
            AddAnimatingCell(&cell);
            ++k;
        }
    }
}

// A ring and a ringdouble also set the doors of their first group to the
// state the level gives them; a ringoff leaves them.
void CPLevel::LinkRing(TileCell& ring, bool setsDoors) {
    if (setsDoors) {
        SetDoorsAsGiven(ring.Param1);
    }
    const auto doorOf = [](int32_t group) {
        return [group](const TileCell& cell) { return IsDoorTile(cell.Type) && cell.Param1 == group; };
    };
    LinkMatching(Cells, ring, 0, doorOf(ring.Param1));
    LinkMatching(Cells, ring, 2, doorOf(ring.Param2));
}

void CPLevel::SetDoorsAsGiven(int32_t group) {
    for (auto& row : Cells) {
        for (TileCell& door : row) {
            if (IsDoorTile(door.Type) && door.Param1 == group) {
                door.DoorOpen = door.Param2 != 0 ? 1 : 0;
                ShowDoorState(door);
            }
        }
    }
}

// Destinations: the exits of the entry's group and the entries that name
// it as theirs.
void CPLevel::LinkTeleport(TileCell& entry) {
    const int32_t group = entry.Param1;
    LinkMatching(Cells, entry, 0, [group](const TileCell& cell) {
        return (cell.Type == TileTeleExit && cell.Param1 == group) ||
               (cell.Type == TileTeleEnter && cell.Param2 == group);
    });
}
