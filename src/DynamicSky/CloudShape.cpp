/*
 * Parses a cloud file's text into a CloudShape in this order: a count of light points and the
 * points, a count of puffs and each puff's lines, then eight closing values. SkyLineReader's
 * run-out flag stops each loop and decides which puffs are kept. LoadCloudShape runs the same
 * parse through an AssetLoad.
 */
#include "DynamicSky/CloudShape.h"

#include "DynamicSky/PSkyWeather.h"
#include "DynamicSky/SkyLineReader.h"
#include "core/AssetLoad.h"
#include "core/Budgets.h"
#include "core/PLog.h"

using plat::gfxx::D3DXVECTOR3;

namespace {

// A puff's five lines; false when the file ran out before their end.
bool ReadPuff(SkyLineReader& reader, const std::vector<D3DXVECTOR3>& lightPoints, CloudShapePuff& puff) {
    puff.centre = reader.ReadVector();
    reader.Next();
    puff.carriedInts[0] = reader.Int(0);
    puff.carriedInts[1] = reader.Int(1);
    puff.carriedValue = reader.ReadFloat();
    const int32_t light = reader.ReadInt();
    reader.Next();
    puff.width = reader.Float(0);
    puff.height = reader.Float(1);
    // Any index outside the points leaves the puff unlit, with lightPoint at its default. For
    // example, -1, or 3 when there are 3 points.
    puff.lit = light >= 0 && light < static_cast<int32_t>(lightPoints.size());
    if (puff.lit) {
        puff.lightPoint = lightPoints[static_cast<size_t>(light)];
    }
    return !reader.HasRunOut();
}

}  // namespace

CloudShape ReadCloudShape(const std::string& name, const void* data, int32_t size) {
    CloudShape shape;
    SkyLineReader reader(data, size);
    std::vector<D3DXVECTOR3> lightPoints;
    const int32_t pointCount = reader.ReadInt();
    // A negative count reads no points, and run-out stops a huge count as soon as the data ends.
    for (int32_t i = 0; i < pointCount && !reader.HasRunOut(); ++i) {
        lightPoints.push_back(reader.ReadVector());
    }
    const int32_t puffCount = reader.ReadInt();
    // Only a count that is too large is refused; a negative count simply reads no puffs.
    if (puffCount > kMostPuffsPerCloud) {
        LogMessage(GetLogStream(), 0, "Cloud file \"%s\" is damaged: %d puffs, more than a cloud may have (%d)",
                   name.c_str(), puffCount, kMostPuffsPerCloud);
        return shape;
    }
    for (int32_t i = 0; i < puffCount && !reader.HasRunOut(); ++i) {
        CloudShapePuff puff;
        // A puff cut off by the end of the data is dropped rather than kept half-read.
        if (ReadPuff(reader, lightPoints, puff)) {
            shape.puffs.push_back(puff);
        }
    }
    // The closing values are read even after run-out, so in a cut-short file they are whatever the
    // reader gives at its end.
    for (float& value : shape.closing) {
        value = reader.ReadFloat();
    }
    if (reader.HasRunOut()) {
        LogMessage(GetLogStream(), 0, "Cloud file \"%s\" ends early; %zu puffs kept", name.c_str(),
                   shape.puffs.size());
    }
    return shape;
}

std::shared_ptr<const CloudShape> LoadCloudShape(AssetLoad& load, const std::string& name) {
    return load.Parsed<CloudShape>(CloudsPath(name), "Cloud " + name, [&name](const AssetLoad::File& file) {
        return file.read ? ReadCloudShape(name, file.bytes.data(), static_cast<int32_t>(file.bytes.size()))
                         : CloudShape();
    });
}
