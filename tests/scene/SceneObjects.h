#pragma once

#include <string>
#include <vector>

#include "core/PRefPtr.h"
#include "platform/gfxx/Math.h"
#include "scene/PGameObject.h"
#include "script/PLuaScript.h"
#include "support/ScriptRun.h"

// Builders shared by the scene tests.
namespace scene_test {

// An object with one part volume (and the same own volume) of the given
// half extent around its origin, placed at position.
inline CPRefPtr<CPGameObject> BoxObject(const std::string& name, const plat::gfxx::D3DXVECTOR3& position,
                                        float half = 0.5f) {
    CPRefPtr<CPGameObject> object(new CPGameObject(name));
    const CPBoundingVolume volume(plat::gfxx::D3DXVECTOR3(), plat::gfxx::D3DXVECTOR3(half, half, half));
    object->AddPartVolume(volume);
    object->SetBoundingVolume(volume);
    object->SetPosition(position);
    return object;
}

inline plat::gfxx::D3DXQUATERNION RotationZ(float angle) {
    const plat::gfxx::D3DXVECTOR3 axis(0.0f, 0.0f, 1.0f);
    plat::gfxx::D3DXQUATERNION rotation;
    plat::gfxx::D3DXQuaternionRotationAxis(&rotation, &axis, angle);
    return rotation;
}

// Takes every queued command off the script, as "command(param|param)".
inline std::vector<std::string> TakeCommands(CPLuaScript& script) {
    std::vector<std::string> commands;
    while (script.NextCommand()) {
        commands.push_back(CommandText(*script.GetCurrentCommand()));
    }
    return commands;
}

}  // namespace scene_test
