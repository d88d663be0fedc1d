/*
 * Caches cloud shapes by path key and reads a file only the first time its key is asked for.
 */
#include "DynamicSky/CloudLoad.h"

#include "DynamicSky/PSkyWeather.h"
#include "core/PFileReader.h"
#include "core/PathResolver.h"

const CloudShape& CloudLoad::Shape(const std::string& name) {
    const auto [at, isNew] = shapes_.try_emplace(PathKey(name));
    if (isNew) {
        CPFileReader file(CloudsPath(name));
        // A failed load keeps the entry's default shape, with no puffs, and it stays cached, so
        // the file is not tried again.
        if (plat::Succeeded(file.Load())) {
            at->second = ReadCloudShape(name, file.GetData(), static_cast<int32_t>(file.GetLength()));
        }
    }
    return at->second;
}
