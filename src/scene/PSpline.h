#pragma once

#include <cstdint>
#include <string>

#include "core/Budgets.h"
#include "scene/PGameObject.h"
#include "scene/SplinePath.h"
#include "scene/SplineRecord.h"

class CPFileReader;

// The closed path of a level, read from a path record: the point and
// direction at a distance along it, the node nearest a position, and a
// render part that draws the path as one thin triangle per node. Entering
// and leaving the world do nothing.
class CPSpline : public CPGameObject {
public:
    static constexpr const char* kFileName = "Data\\spline.spl";

    CPSpline();

    int32_t GetObjectSize() const override { return sizeof(CPSpline); }
    const char* GetTypeName() const override { return "CPSpline"; }
    void Add(int32_t) override {}
    void Remove() override {}

    // Reads the record at the reader's cursor and builds the path and its
    // render part; a file larger than kMostSplineFileBytes is refused unread. False,
    // with nothing built, when the record cannot be read or the path has no
    // ring of nodes (see SplinePath::Build).
    bool BuildMesh(CPFileReader& reader);
    // The same from a record already read.
    bool Build(SplineRecord record);

    // Always true; see SplinePath.
    bool GetPointAtDistance(float distance, plat::gfxx::D3DXVECTOR3& position,
                            plat::gfxx::D3DXVECTOR3& direction) const;
    float FindNearestPoint(const plat::gfxx::D3DXVECTOR3& position, float& radius, int32_t ahead, CPLine*& node) {
        return path_.FindNearestPoint(position, radius, ahead, node);
    }

    // A route cars drive and are put back on: true when every node lies on
    // the ground, the half sizes round the middle; false with a log line
    // naming the path and its file.
    bool KeepsToGround(float halfX, float halfY) const;

    const std::string& GetPathName() const { return pathName_; }
    bool GetFlag() const { return flag_; }
    const SplinePath& GetPath() const { return path_; }
    float GetTotalLength() const { return path_.GetTotalLength(); }
    CPLine* GetFirstNode() const { return path_.GetFirstNode(); }
    CPLine* GetCurrentNode() const { return path_.GetCurrentNode(); }

private:
    void BuildRenderObject();

    SplinePath path_;
    bool flag_ = false;
    std::string pathName_;
    // The path and its file, as log lines name them.
    std::string source_;
};
