#include "Render/PDeviceResource.h"

#include <iterator>

namespace {

// Made on first use, so objects with static lifetime can register too.
std::list<CPDeviceResource*>& ResourceList() {
    static std::list<CPDeviceResource*> list;
    return list;
}

// A sweep tolerates objects leaving the list (or joining it at the end)
// from inside their own handler.
template <class Handler>
void Sweep(Handler handler) {
    std::list<CPDeviceResource*>& list = ResourceList();
    for (auto it = list.begin(); it != list.end();) {
        CPDeviceResource* resource = *it;
        ++it;
        handler(resource);
    }
}

}  // namespace

CPDeviceResource::CPDeviceResource() : position_(ResourceList().insert(ResourceList().end(), this)) {}

CPDeviceResource::~CPDeviceResource() { ResourceList().erase(position_); }

void CPDeviceResource::LoseAll() {
    Sweep([](CPDeviceResource* resource) { resource->OnLostDevice(); });
}

void CPDeviceResource::ResetAll() {
    Sweep([](CPDeviceResource* resource) { resource->OnResetDevice(); });
}
