// CPLevel: the play cycle, from Start through the passes of its updater to
// Stop.
#include "game/puzzle/PLevel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "Render/PRender.h"
#include "Sound/NSound.h"
#include "Sound/NSoundCache.h"
#include "core/FrameValues.h"
#include "core/PKernel.h"
#include "core/PLog.h"
#include "game/ai/AI_Task.h"
#include "game/progress/PGameData.h"
#include "game/weapons/PWeaponsSystem.h"
#include "scene/PObjUpdater.h"
#include "scene/PParticlesManager.h"

using plat::gfxx::D3DXMATRIX;
using plat::gfxx::D3DXVECTOR3;

namespace {

constexpr float kOpeningDelay = 1.0f;
constexpr float kLidOpenAngle = 2.0943952f;
constexpr float kLidEaseRate = 0.8f;
constexpr float kLidThreshold = 0.6f;
constexpr float kLidReturnRate = 2.0f;
constexpr float kArrowsHeight = 0.1f;
constexpr float kCountdownStart = 600.0f;

void Draw(const CPRefPtr<CPGameObject>& object) {
    CPRender* const render = GetRender();
    if (render != nullptr && object && render->GetRenderBlock()) {
        render->GetRenderBlock()->DrawObject(object);
    }
}

void ResetRoundTime() {
    CPGameData* const data = GetGameData();
    if (data == nullptr || data->Rounds.CurrentRound < 1) {
        return;
    }
    std::vector<float>& times = data->Rounds.RoundTimes;
    const auto round = static_cast<size_t>(data->Rounds.CurrentRound);
    if (times.size() < round) {
        times.push_back(0.0f);
    } else {
        times[round - 1] = 0.0f;
    }
}

}  // namespace

void CPLevel::Start() {
    if (!loaded_) {
        LogMessage(GetLogStream(), 0, "The level was not loaded and does not start");
        services_->SendCommand("main", "game_back", "");
        return;
    }
    Stopped = false;
    DeltaTime = 0.0f;
    AttachCameras();
    HoldLayerWorlds(D3DXVECTOR3(Light.Direction.x, Light.Direction.y, Light.Direction.z));
    CPRefPtr<CPTask> updater(new CPObjUpdater(0, this, &CPLevel::Update));
    updater->SetOrderKey(kUpdaterOrderKey);
    Updater.Reset(updater);
    if (CPKernel* const kernel = GetKernel()) {
        kernel->AddTask(updater);
        if (AI_Task* const drivers = GetAITask()) {
            kernel->AddTask(CPRefPtr<CPTask>(drivers));
        }
    }
    if (LevelObject) {
        LevelObject->Add(kWorldOrderKey);
    }
    if (CPWeaponsSystem* const weapons = GetWeaponsSystem()) {
        weapons->SetWorld(&shotWorld_);
    }
    StartVehicles();
    Countdown = kCountdownStart;
    NextCheckPoint = 0;
    char money[32];
    std::snprintf(money, sizeof(money), "%.2f", GetGameData() != nullptr ? GetGameData()->Money : 0.0f);
    services_->SendCommand("gamemenu", "set_money", money);
    services_->SendCommand("gamemenu", "init_game_interface", "");
    ResetRoundTime();
}

void CPLevel::HoldLayerWorlds(const D3DXVECTOR3& lightDirection) {
    ReleaseLayerWorlds();
    CPRender* const render = GetRender();
    if (render == nullptr) {
        return;
    }
    render->SetLayerWorld(plat::gfxx::IdentityMatrix(), kTerrainLayer);
    const plat::gfxx::D3DXVECTOR4 light(lightDirection, 0.0f);
    const plat::gfxx::D3DXPLANE board(0.0f, 0.0f, -1.0f, 0.0f);
    D3DXMATRIX shadow;
    plat::gfxx::D3DXMatrixShadow(&shadow, &light, &board);
    render->SetLayerWorld(shadow, kPathLayer);
    layerWorldsHeld_ = true;
}

void CPLevel::ReleaseLayerWorlds() {
    CPRender* const render = GetRender();
    if (!layerWorldsHeld_ || render == nullptr) {
        return;
    }
    render->ReleaseLayer(kTerrainLayer);
    render->ReleaseLayer(kPathLayer);
    layerWorldsHeld_ = false;
}

void CPLevel::Update() {
    TakePlayerVehicle();
    DriveVehicles();
    PathViewFade();
    LevelClock += DeltaTime;
    PathViewFlight();
    OpenBox();
    if (PlayClockRunning) {
        PlayTime += DeltaTime;
    }
    RunPlayerClock();
    Countdown -= DeltaTime;
    EaseBoxCamera();
    PlaceBoxCamera();
    PlacePathCamera();
    UpdateCameras();
    // The ground and the sky lie round the path view and behind the puzzle
    // alike.
    Draw(LandModel);
    DrawSky();
    if (DrawPathView()) {
        return;
    }
    if (Block) {
        PlayPuzzle();
    }
    RunLid();
    DrawBoard();
}

void CPLevel::LeaveWeaponsWorld() {
    CPWeaponsSystem* const weapons = GetWeaponsSystem();
    if (weapons != nullptr && weapons->GetWorld() == &shotWorld_) {
        weapons->SetWorld(nullptr);
    }
}

void CPLevel::Stop() {
    TimeScale = 1.0f;
    ReleaseCameras();
    if (CPWeaponsSystem* const weapons = GetWeaponsSystem()) {
        weapons->ClearShots();
    }
    LeaveWeaponsWorld();
    if (LevelObject) {
        LevelObject->Remove();
    }
    StopVehicles();
    RaceStarted = false;
    RemoveFromWorld(NearObjects);
    if (BranchRoot) {
        BranchRoot->RemoveDynamicObjects();
    }
    Updater.Reset();
    Stopped = true;
    if (CPParticlesManager* const particles = GetParticlesManager()) {
        particles->ClearAll();
    }
    if (CPGameData* const data = GetGameData()) {
        data->LevelStarted = false;
    }
    // The cache keeps its sounds, rewound, for the next level.
    if (CNSoundCache* const sounds = GetSoundCache()) {
        sounds->StopAndRewindAll();
    }
    for (CNSound* const sound : CNSound::GetLiveSounds()) {
        sound->Stop();
    }
    // The mesh buffers stay: a stopped level may start again (a pause), and
    // its models draw from them. They go with the level.
    if (CPRender* const render = GetRender()) {
        if (render->GetRenderBlock()) {
            render->GetRenderBlock()->EndFrame();
            render->GetRenderBlock()->ClearBlockTable();
        }
        render->EvictManagedResources();
    }
}

void CPLevel::RemoveFromWorld(ObjectList& objects) {
    for (const CPRefPtr<CPGameObject>& object : objects) {
        object->Remove();
    }
    objects.clear();
}

// Each attempt opens once, just after the level clock passes a second.
void CPLevel::OpenBox() {
    if (LevelClock <= kOpeningDelay || BoxOpened) {
        return;
    }
    LidOpen = BoxOpened = true;
    services_->PlaySound("box_open");
    services_->SendCommand("game_interface", "again", "0");
}

// The player's clock runs from the first pass the block can roll, so the
// opening's flight is not counted; a drop after a roll is a teleport's,
// the player's own time even while the lid still opens, and a fall or the
// win stops the clock. A new attempt starts it over with no moves.
void CPLevel::RunPlayerClock() {
    if (Block && !Falling && (!DroppingIn || Moves > 0)) {
        PlayerTime += DeltaTime;
    }
}

// A click counts when the button comes up; the first key or click in
// table order rolls.
void CPLevel::ReadRollInput() {
    const LevelInput input = services_->ReadInput();
    if (input.LeftButtonHeld) {
        ArrowPressLatch = true;
    } else if (ArrowPressLatch) {
        ArrowClickUp = ArrowHoverUp;
        ArrowClickDown = ArrowHoverDown;
        ArrowClickLeft = ArrowHoverLeft;
        ArrowClickRight = ArrowHoverRight;
        ArrowPressLatch = false;
    }
    if (input.KeyLeftHeld || ArrowClickRight) {
        StartRollX(1.0f);
    } else if (input.KeyRightHeld || ArrowClickLeft) {
        StartRollX(-1.0f);
    } else if (input.KeyUpHeld || ArrowClickUp) {
        StartRollY(1.0f);
    } else if (input.KeyDownHeld || ArrowClickDown) {
        StartRollY(-1.0f);
    }
}

void CPLevel::PlayPuzzle() {
    if (!DroppingIn) {
        ReadRollInput();
    }
    const int32_t movesBefore = Moves;
    MoveBlock();
    if (Moves != movesBefore) {
        TellTilesLeftOnFinish();
    }
    UpdateArrowHover();
    if (ArrowsModel && !Falling) {
        const D3DXVECTOR3 block = level_geometry::MatrixPosition(Block->GetWorldMatrix());
        ArrowsModel->SetPosition(D3DXVECTOR3(block.x, block.y, kArrowsHeight));
        ArrowsModel->UpdateTransform();
        Draw(ArrowsModel);
    }
    Draw(BlockModel);
    Draw(CubeModel);
    DrawBlockShadow();
}

// A roll onto the finish with tiles still standing wins nothing; the player
// is told how many are left.
void CPLevel::TellTilesLeftOnFinish() {
    if (Falling || FinishCell == nullptr || CellAt(BlockPosition) != FinishCell || PlatesLeft <= 0) {
        return;
    }
    services_->SendCommand("game_interface", "tiles_left", std::to_string(PlatesLeft));
}

// The opening ends when the lid is nearly up: a block still dropping in
// lands at once, so it never hangs in the air.
void CPLevel::RunLid() {
    const float dt = DeltaTime;
    if (!LidOpen) {
        LidAngle -= kLidReturnRate * LidAngle * dt;
        return;
    }
    LidAngle += (kLidOpenAngle - LidAngle) * dt * kLidEaseRate;
    if (std::fabs(kLidOpenAngle - LidAngle) >= kLidThreshold || OpeningDone) {
        return;
    }
    OpeningDone = true;
    services_->PlaySound("teleexit");
    CompleteDropIn();
    if (FinishCell != nullptr && FinishCell->Model) {
        FinishCell->Model->SetVisible(true);
    }
    PlayClockRunning = true;
}

void CPLevel::DrawBoard() {
    Draw(BoardModel);
    AnimateCells();
    for (const auto& row : Cells) {
        for (const TileCell& cell : row) {
            if (cell.Model && cell.Durability > 0) {
                Draw(cell.Model);
            }
        }
    }
}
