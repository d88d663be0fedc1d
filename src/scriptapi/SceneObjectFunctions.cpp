// Script functions that place, query, find, copy, show and animate game
// objects, and cast rays into the level: along a segment, and from the
// level camera through a point of the screen.
#include <cmath>
#include <optional>
#include <string>

#include "Render/PPerspectiveCamera.h"
#include "core/PLog.h"
#include "game/puzzle/PCamera.h"
#include "game/puzzle/PLevel.h"
#include "game/vehicles/PPlayer.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/Vec3.h"
#include "scene/AnimationRequest.h"
#include "scene/PGameObject.h"
#include "scene/PPhysics.h"
#include "scene/RayQuery.h"
#include "scriptapi/ScriptArgs.h"
#include "scriptapi/ScriptFunctions.h"

using plat::gfxx::D3DXMATRIX;
using plat::gfxx::D3DXQUATERNION;
using plat::gfxx::D3DXVECTOR3;
using plat::gfxx::D3DXVECTOR4;

namespace {

// Below this squared speed an object counts as standing still.
constexpr float kStillSquared = 1e-6f;
// How far a pick through the screen reaches.
constexpr float kPickLength = 100000.0f;
// A pick line this close to level never meets the ground.
constexpr float kLevelLine = 1e-6f;
// A body placed in the ground is lifted this far over its top, as a car is
// put back on its route.
constexpr float kLiftOverGround = CPPlayer::kRespawnHeight;

CPGameObject* ObjectArg(lua_State* state) { return ReadHandleArg<CPGameObject>(state, 1); }

// The handle carries a reference the script gives back with Release.
int PushWithScriptReference(lua_State* state, CPGameObject* object) {
    if (object != nullptr) {
        CPScriptHandles::TakeScriptReference(object);
    }
    PushHandle(state, CPScriptHandles::HandleOf(object));
    return 1;
}

plat::physics::RigidBody* RigidBodyOf(const CPGameObject* object) {
    if (object == nullptr || !object->GetPhysicData()) {
        return nullptr;
    }
    return object->GetPhysicData()->GetRigidBody();
}

// The first view of the level camera, or null without a level or camera.
const CPPerspectiveCamera* LevelView() {
    const CPLevel* const level = GetLevel();
    const CPRefPtr<CPCamera> camera = level != nullptr ? level->GetCamera() : nullptr;
    return camera ? camera->GetView().Get() : nullptr;
}

// X first, then Y, then Z, as row vectors.
D3DXQUATERNION RotationFromAngles(float x, float y, float z) {
    D3DXMATRIX rx;
    D3DXMATRIX ry;
    D3DXMATRIX rz;
    plat::gfxx::D3DXMatrixRotationX(&rx, x);
    plat::gfxx::D3DXMatrixRotationY(&ry, y);
    plat::gfxx::D3DXMatrixRotationZ(&rz, z);
    D3DXMATRIX xy;
    D3DXMATRIX xyz;
    plat::gfxx::D3DXMatrixMultiply(&xy, &rx, &ry);
    plat::gfxx::D3DXMatrixMultiply(&xyz, &xy, &rz);
    D3DXQUATERNION q;
    plat::gfxx::D3DXQuaternionRotationMatrix(&q, &xyz);
    return q;
}

// The unit direction from the eye through the screen point, where the pick
// line meets the far plane.
D3DXVECTOR3 PickDirection(const CPPerspectiveCamera& view, float cx, float cy) {
    const D3DXVECTOR4 clip(2.0f * cx - 1.0f, 1.0f - 2.0f * cy, 1.0f, 1.0f);
    D3DXVECTOR4 world;
    plat::gfxx::D3DXVec4Transform(&world, &clip, &view.GetViewProjectionInverse());
    const D3DXVECTOR3 farPoint(world.x / world.w, world.y / world.w, world.z / world.w);
    const D3DXVECTOR3 along = farPoint - view.GetEye();
    D3DXVECTOR3 direction;
    plat::gfxx::D3DXVec3Normalize(&direction, &along);
    return direction;
}

}  // namespace

namespace scriptfn {

// A body the physics service moves stays in the world: a place off the
// ground is refused, one in or under it lifted onto it and one above the
// world's top lowered to it, each with a line.
std::optional<D3DXVECTOR3> PlaceInWorld(const CPGameObject& object, const D3DXVECTOR3& wanted) {
    const CPPhysics* const physics = GetPhysics();
    const CPPhysicData* const data = object.GetPhysicData().Get();
    if (physics == nullptr || data == nullptr || data->GetRigidBody() == nullptr) {
        return wanted;
    }
    const WorldBounds& world = physics->GetWorldBounds();
    if (!world.IsOverGround(wanted)) {
        LogMessage(GetLogStream(), 0, "SetPosition: (%g, %g, %g) lies off the ground; the object stays where it is",
                   wanted.x, wanted.y, wanted.z);
        return std::nullopt;
    }
    const D3DXVECTOR3 placed = world.OnGround(wanted, kLiftOverGround);
    if (placed != wanted) {
        LogMessage(GetLogStream(), 0, "SetPosition: (%g, %g, %g) lies in the ground; the object is lifted onto it",
                   wanted.x, wanted.y, wanted.z);
    }
    const D3DXVECTOR3 lowered = world.UnderTop(placed);
    if (lowered != placed) {
        LogMessage(GetLogStream(), 0,
                   "SetPosition: (%g, %g, %g) lies above the world's top; the object is lowered to it, %g high",
                   wanted.x, wanted.y, wanted.z, lowered.z);
    }
    return lowered;
}

int SetPosition(lua_State* state) {
    const std::optional<D3DXVECTOR3> position = ReadCheckedVectorArgs(state, 2, kAnyDistance, "SetPosition");
    return WithService(position ? ObjectArg(state) : nullptr, [&](CPGameObject& object) {
        if (const std::optional<D3DXVECTOR3> placed = PlaceInWorld(object, *position)) {
            object.SetPosition(*placed);
            object.UpdateTransform();
        }
    });
}

int GetPosition(lua_State* state) {
    const CPGameObject* const object = ObjectArg(state);
    return object == nullptr ? 0 : PushVector(state, object->GetPosition());
}

int SetRotation(lua_State* state) {
    const std::optional<D3DXVECTOR3> angles = ReadCheckedVectorArgs(state, 2, kAnyAmount, "SetRotation");
    return WithService(angles ? ObjectArg(state) : nullptr, [&](CPGameObject& object) {
        object.SetRotation(RotationFromAngles(angles->x, angles->y, angles->z));
        object.UpdateTransform();
    });
}

// The box of the object with its children.
int GetBBoxInfo(lua_State* state) {
    const CPGameObject* const object = ObjectArg(state);
    if (object == nullptr) {
        return 0;
    }
    const BoundingBox& box = object->GetBoundsBox();
    return PushVector(state, box.centre) + PushVector(state, box.minimum) + PushVector(state, box.maximum);
}

int GetObjectSpeed(lua_State* state) {
    const plat::physics::RigidBody* const body = RigidBodyOf(ObjectArg(state));
    if (body == nullptr) {
        return PushNumber(state, 0.0);
    }
    const float squared = plat::physics::Dot(body->GetVelocity(), body->GetVelocity());
    return PushNumber(state, squared < kStillSquared ? 0.0f : std::sqrt(squared));
}

int IsRigid(lua_State* state) { return PushFlag(state, RigidBodyOf(ObjectArg(state)) != nullptr); }

// Only the object's own volume counts, not its children.
int CheckVisible(lua_State* state) {
    const CPGameObject* const object = ObjectArg(state);
    const CPPerspectiveCamera* const view = LevelView();
    if (object == nullptr || view == nullptr) {
        return PushFlag(state, false);
    }
    const CPBoundingVolume& volume = object->GetBoundingVolume();
    return PushFlag(state, view->CheckVisible(volume.GetWorldMinimum(), volume.GetWorldMaximum()));
}

int SetObjectVisible(lua_State* state) {
    return WithService(ObjectArg(state), [&](CPGameObject& object) { object.SetVisible(ReadFlagArg(state, 2)); });
}

int FindObject(lua_State* state) {
    const std::string name(ReadCheckedTextArg(state, 2));
    const CPGameObject* const object = ObjectArg(state);
    const CPRefPtr<CPGameObject> found = object != nullptr ? object->FindChild(name) : nullptr;
    return PushWithScriptReference(state, found.Get());
}

int Clone(lua_State* state) {
    CPGameObject* const object = ObjectArg(state);
    if (object == nullptr) {
        return 0;
    }
    const CPRefPtr<CPGameObject> copy(new CPGameObject(object->GetName()));
    copy->CopyFrom(CPRefPtr<CPGameObject>(object));
    return PushWithScriptReference(state, copy.Get());
}

int StartAnimation(lua_State* state) {
    CPGameObject* const object = ObjectArg(state);
    if (object == nullptr) {
        return 0;
    }
    AnimationRequest request;
    request.name = ReadStringArg(state, 2).value_or(std::string());
    request.loopCount = ReadIntegerArg(state, 3);
    request.notify = ReadHandleArg<CPGameObject>(state, 4);
    object->SetAnimation(request, false);
    return 0;
}

int IsDead(lua_State* state) {
    const CPLevel* const level = GetLevel();
    if (level == nullptr) {
        return PushFlag(state, true);
    }
    const auto* const player = dynamic_cast<const CPPlayer*>(level->Player.Get());
    return player == nullptr ? 0 : PushFlag(state, player->IsDead());
}

// Clear: the vector given; blocked (or no level): its unit direction. A
// vector without a usable length meets nothing and reads as zero; a
// refused origin gives nothing back.
int CrossPlayerRay(lua_State* state) {
    const std::optional<D3DXVECTOR3> origin = ReadCheckedVectorArgs(state, 1, kAnyDistance, "CrossPlayerRay");
    if (!origin) {
        return 0;
    }
    const D3DXVECTOR3 vector = ReadVectorArgs(state, 4);
    const float length = plat::gfxx::D3DXVec3Length(&vector);
    const bool usable = length > 0.0f && std::isfinite(length);
    RayQuery query;
    query.origin = *origin;
    query.direction = usable ? vector / length : D3DXVECTOR3();
    query.length = usable ? length : 0.0f;
    const CPLevel* const level = GetLevel();
    const bool clear = level != nullptr && (!usable || !level->CrossPlayerRay(query));
    PushFlag(state, clear);
    return 1 + PushVector(state, clear ? query.direction * query.length : query.direction);
}

// Hit, the scripted object hit, and where the pick line meets the ground.
int CrossInterfaceRay(lua_State* state) {
    const CPLevel* const level = GetLevel();
    const CPPerspectiveCamera* const view = LevelView();
    if (level == nullptr || view == nullptr) {
        return 0;
    }
    RayQuery query;
    query.origin = view->GetEye();
    query.direction = PickDirection(*view, ReadFloatArg(state, 1), ReadFloatArg(state, 2));
    query.length = kPickLength;
    const bool hit = level->CrossInterfaceRay(query);
    const CPRefPtr<CPGameObject>& scripted = query.scriptedObject;
    PushFlag(state, hit);
    PushHandle(state, CPScriptHandles::HandleOf(scripted && scripted->GetScript() ? scripted.Get() : nullptr));
    const D3DXVECTOR3& eye = query.origin;
    const D3DXVECTOR3& d = query.direction;
    const bool meetsGround = std::fabs(d.z) >= kLevelLine;
    PushNumber(state, meetsGround ? eye.x - d.x * eye.z / d.z : eye.x);
    PushNumber(state, meetsGround ? eye.y - d.y * eye.z / d.z : eye.y);
    return 4 + PushNumber(state, 0.0);
}

}  // namespace scriptfn
