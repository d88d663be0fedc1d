/*
 * Holds its device and a per-pool count for its whole life; a default-pool resource is lost once
 * the device's loss count changes.
 */
#include "platform/gfx/Resource.h"

#include "platform/gfx/Device.h"

namespace plat::gfx {

Resource::Resource(Device& device, D3DPOOL pool) : device_(device), pool_(pool), lossCount_(device.LossCount()) {
    device_.AddRef();
    device_.TrackResource(pool_, +1);
}

Resource::~Resource() {
    device_.TrackResource(pool_, -1);
    device_.Release();
}

bool Resource::IsLost() const { return pool_ == D3DPOOL_DEFAULT && lossCount_ != device_.LossCount(); }

}  // namespace plat::gfx
