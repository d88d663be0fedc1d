/*
 * Turns a path record into a level's path object. BuildMesh limits and loads the file, reads the
 * record and hands it to Build. Build keeps the record's flag and name, builds the SplinePath, and
 * then builds a render part showing each node. Queries pass through to the path.
 */
#include "scene/PSpline.h"

#include <utility>

#include "Render/PMaterialManager.h"
#include "core/Budgets.h"
#include "core/PFileReader.h"
#include "core/PLog.h"
#include "core/TextUtils.h"
#include "scene/PRenderObject.h"
#include "scene/SplineRecord.h"

using plat::gfxx::D3DXVECTOR3;

namespace {

constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr int32_t kPathLayer = 10;

CPVertex PathVertex(const D3DXVECTOR3& point) {
    CPVertex vertex{};
    vertex.x = point.x;
    vertex.y = point.y;
    vertex.z = point.z;
    vertex.diffuse = kOpaqueWhite;
    return vertex;
}

}  // namespace

CPSpline::CPSpline() : CPGameObject("CPSpline") {}

bool CPSpline::BuildMesh(CPFileReader& reader) {
    // The limit is set before Load so that an oversized file is refused unread.
    reader.LimitSize(kMostSplineFileBytes);
    SplineRecord record;
    // Each step runs only when the one before it succeeded.
    return plat::Succeeded(reader.Load()) && ReadSplineRecord(reader, record) && Build(std::move(record));
}

bool CPSpline::Build(SplineRecord record) {
    flag_ = record.flag;
    pathName_ = std::move(record.name);
    source_ = "Path \"" + ClipForLog(pathName_) + "\"" + (record.file.empty() ? "" : " of " + record.file);
    if (!path_.Build(std::move(record.segments), source_)) {
        return false;
    }
    BuildRenderObject();
    return true;
}

bool CPSpline::KeepsToGround(float halfX, float halfY) const {
    if (path_.LiesWithin(halfX, halfY)) {
        return true;
    }
    LogMessage(GetLogStream(), 0, "%s has nodes off the ground (%g by %g round the middle); the route is left out",
               source_.c_str(), static_cast<double>(2.0f * halfX), static_cast<double>(2.0f * halfY));
    return false;
}

bool CPSpline::GetPointAtDistance(float distance, D3DXVECTOR3& position, D3DXVECTOR3& direction) const {
    // The path's answer is not checked.
    path_.GetPointAtDistance(distance, position, direction);
    return true;
}

// A zero-area triangle (first point, second point, second point) per node.
void CPSpline::BuildRenderObject() {
    std::vector<CPVertex> vertices;
    std::vector<uint16_t> indices;
    for (const auto& node : path_.GetNodes()) {
        // k is the index of the node's third vertex. For example, the third node starts at vertex
        // 6, so its indices are 6, 7, 8.
        const auto k = static_cast<uint16_t>(vertices.size() + 2);
        vertices.push_back(PathVertex(node->GetFirstPoint()));
        vertices.push_back(PathVertex(node->GetSecondPoint()));
        vertices.push_back(PathVertex(node->GetSecondPoint()));
        indices.insert(indices.end(), {static_cast<uint16_t>(k - 2), static_cast<uint16_t>(k - 1), k});
    }
    CPRefPtr<CPRenderObject> render(new CPRenderObject(this));
    render->SetGeometry(std::move(vertices), std::move(indices));
    // Without a material manager, the part gets no material.
    if (CPMaterialManager* const materials = GetMaterialManager()) {
        render->SetMaterial(materials->GetMaterial(kPathLayer, "test.fx", {"error.tga"}));
    }
    SetRenderable(render);
    SetKind(KindMesh);
}
