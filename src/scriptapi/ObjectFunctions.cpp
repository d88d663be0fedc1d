// Script functions on game objects: their loading, script, tree,
// placement, flags, animation, world membership and drawing for one frame,
// and the screen fade.
#include <string>
#include <vector>

#include "Render/PRender.h"
#include "Render/PRenderBlock.h"
#include "interface/PInterface.h"
#include "scene/AnimationRequest.h"
#include "scene/PGameObject.h"
#include "scene/PMeshLibrary.h"
#include "script/PScriptManager.h"
#include "scriptapi/ScriptArgs.h"
#include "scriptapi/ScriptFunctions.h"

using plat::gfxx::D3DXMATRIX;
using plat::gfxx::D3DXVECTOR3;

namespace {

// Reads argument 1 as an object handle. Each caller in this file tests the result for null and
// then does nothing, or pushes null.
CPGameObject* ObjectArg(lua_State* state) { return ReadHandleArg<CPGameObject>(state, 1); }

// GetChildObject and GetParentObject pass null here when nothing is found, so the script still
// gets one result: whatever handle HandleOf gives for null.
void PushObject(lua_State* state, CPGameObject* object) { PushHandle(state, CPScriptHandles::HandleOf(object)); }

// The element of the interface (argument 1) named by argument 2; null when
// either is missing.
CPWindow* InterfaceElementArg(lua_State* state) {
    const CPInterface* const interface = ReadHandleArg<CPInterface>(state, 1);
    const std::optional<std::string_view> name = ReadTextArg(state, 2);
    // A missing interface and a missing name both give null, so callers need only one test.
    if (interface == nullptr || !name) {
        return nullptr;
    }
    const auto found = interface->GetWindows().find(std::string(*name));
    // A name the interface has no window for also gives null.
    return found == interface->GetWindows().end() ? nullptr : found->second.Get();
}

}  // namespace

namespace scriptfn {

int SendCommandByObject(lua_State* state) {
    CPGameObject* const object = ObjectArg(state);
    if (object == nullptr) {
        return 0;
    }
    const std::string_view command = ReadCheckedTextArg(state, 2);
    const std::string_view params = ReadCheckedTextArg(state, 3);
    // With no script manager the command is read but not sent. The function returns nothing either
    // way.
    if (CPScriptManager* const manager = GetScriptManager()) {
        manager->SendCommandByObject(object->GetScript(), command, params);
    }
    return 0;
}

// Points are turned (roll, then pitch, then yaw) and then moved.
int SetPTransformation(lua_State* state) {
    CPGameObject* const object = ObjectArg(state);
    const std::optional<D3DXVECTOR3> place = ReadCheckedVectorArgs(state, 2, kAnyDistance, "SetPTransformation");
    const std::optional<D3DXVECTOR3> turn = ReadCheckedVectorArgs(state, 5, kAnyAmount, "SetPTransformation");
    if (object == nullptr || !place || !turn) {
        return 0;
    }
    D3DXMATRIX rotation;
    D3DXMATRIX translation;
    D3DXMATRIX parent;
    // Argument x goes in as yaw, y as pitch and z as roll. For example, turn (0,0,0) with place
    // (1,2,3) gives a pure move by (1,2,3).
    plat::gfxx::D3DXMatrixRotationYawPitchRoll(&rotation, turn->x, turn->y, turn->z);
    plat::gfxx::D3DXMatrixTranslation(&translation, place->x, place->y, place->z);
    // Rotation times translation means each point is turned first and then moved. Swapping the
    // factors would also swing the offset round the origin.
    plat::gfxx::D3DXMatrixMultiply(&parent, &rotation, &translation);
    // The parent matrix is set before UpdateTransform so the recomputed transform is built from
    // the new matrix.
    object->SetParentMatrix(parent);
    object->UpdateTransform();
    return 0;
}

// The object itself counts, and the first match in subtree order wins.
int GetChildObject(lua_State* state) {
    // The name is read before the object is checked, so it is read even when argument 1 holds no
    // object.
    const std::string_view name = ReadCheckedTextArg(state, 2);
    CPGameObject* found = nullptr;
    if (CPGameObject* const object = ObjectArg(state)) {
        std::vector<CPRefPtr<CPGameObject>> subtree;
        object->CollectSubtree(subtree);
        for (const CPRefPtr<CPGameObject>& candidate : subtree) {
            if (candidate->GetName() == name) {
                found = candidate.Get();
                break;
            }
        }
    }
    // Null is pushed when the object is missing or when no node in its subtree has the name.
    PushObject(state, found);
    return 1;
}

int GetParentObject(lua_State* state) {
    const CPGameObject* const object = ObjectArg(state);
    PushObject(state, object == nullptr ? nullptr : object->GetParent().Get());
    return 1;
}

int SetVisible(lua_State* state) {
    // WithService calls the lambda only with a non-null object, so the flag in argument 2 is read
    // only then.
    return WithService(ObjectArg(state), [&](CPGameObject& object) { object.SetVisible(ReadFlagArg(state, 2)); });
}

int SetCollision(lua_State* state) {
    return WithService(ObjectArg(state),
                       [&](CPGameObject& object) { object.SetCollidable(ReadFlagArg(state, 2)); });
}

// The handle holds the scripts' reference; Release gives it back.
int LoadRenderObject(lua_State* state) {
    const std::string name(ReadCheckedTextArg(state, 1));
    // The layer is truncated, so 2.9 becomes layer 2.
    const int32_t layer = TruncateToInt32(luaL_checknumber(state, 2));
    CPMeshLibrary* const library = GetMeshLibrary();
    // With no mesh library nothing is loaded and nothing is returned, though the name and layer
    // were already read.
    if (library == nullptr) {
        return 0;
    }
    const CPRefPtr<CPGameObject> model = library->LoadModel(name, layer);
    CPScriptHandles::TakeScriptReference(model.Get());
    PushObject(state, model.Get());
    return 1;
}

// Missing numbers read as 0, so a request without a report frame reports
// at frame 0.
int SetAnimation(lua_State* state) {
    CPGameObject* const object = ObjectArg(state);
    const std::optional<std::string_view> name = ReadTextArg(state, 2);
    const std::optional<float> speed = ReadCheckedFloatArg(state, 3, kAnyAmount, "SetAnimation");
    if (object == nullptr || !name || !speed) {
        return 0;
    }
    AnimationRequest request;
    request.name = std::string(*name);
    request.speed = *speed;
    request.loopCount = ReadIntegerArg(state, 4);
    request.reportFrame = ReadIntegerArg(state, 5);
    // Argument 6 is read as an object handle. A non-object there leaves notify as whatever
    // ReadHandleArg gives.
    request.notify = ReadHandleArg<CPGameObject>(state, 6);
    object->SetAnimation(request, false);
    return 0;
}

int DrawDynamicObject(lua_State* state) {
    CPGameObject* const object = ObjectArg(state);
    CPRender* const render = GetRender();
    if (object == nullptr || render == nullptr) {
        return 0;
    }
    // The object is drawn only when the renderer has a render block. The raw pointer is wrapped in
    // a CPRefPtr for the call.
    if (const CPRefPtr<CPRenderBlock> block = render->GetRenderBlock()) {
        block->DrawObject(CPRefPtr<CPGameObject>(object));
    }
    return 0;
}

int ActivateObject(lua_State* state) {
    // Argument 2 is passed to Add as an integer. DeactivateObject's Remove takes none.
    return WithService(ObjectArg(state), [&](CPGameObject& object) { object.Add(ReadIntegerArg(state, 2)); });
}

int DeactivateObject(lua_State* state) {
    return WithService(ObjectArg(state), [](CPGameObject& object) { object.Remove(); });
}

// A locked element that was hot stops being hot, so the next mouse move
// starts a fresh hover.
int LockButton(lua_State* state) {
    CPWindow* const element = InterfaceElementArg(state);
    if (element == nullptr) {
        return 0;
    }
    // An element that is not hot is only disabled.
    element->SetEnabled(false);
    // This read of argument 1 is not null, since InterfaceElementArg already found an element in
    // that same interface.
    CPInterface* const interface = ReadHandleArg<CPInterface>(state, 1);
    if (interface->GetHotElement().Get() == element) {
        // MouseOut is given the interface's current cursor position, as if the cursor had just
        // left the element.
        element->MouseOut(interface->GetCursorX(), interface->GetCursorY());
        interface->ClearHotElement();
    }
    return 0;
}

int UnlockButton(lua_State* state) {
    return WithService(InterfaceElementArg(state), [](CPWindow& element) { element.SetEnabled(true); });
}

int SetFade(lua_State* state) {
    // Argument 1 is read as a float and handed to the renderer as is. With no renderer it is not
    // read.
    return WithService(GetRender(), [&](CPRender& render) { render.SetFade(ReadFloatArg(state, 1)); });
}

int FadeToWhite(lua_State* state) {
    return WithService(GetRender(), [&](CPRender& render) { render.FadeToWhite(ReadFloatArg(state, 1)); });
}

}  // namespace scriptfn
