#pragma once

#include <cstdint>
#include <memory>

namespace plat::gfx {

// Reference-counted root of the device and its resources: created with one
// reference, deleted by the Release that drops the last one.
class Unknown {
public:
    Unknown(const Unknown&) = delete;
    Unknown& operator=(const Unknown&) = delete;

    virtual uint32_t AddRef();
    virtual uint32_t Release();

    // Objects alive in the process, the device and every resource of it.
    static uint64_t Alive();

protected:
    Unknown();
    virtual ~Unknown();

private:
    uint32_t refs_ = 1;
};

struct ReleaseDeleter {
    void operator()(Unknown* object) const {
        if (object != nullptr) {
            object->Release();
        }
    }
};

// Holds the one reference a creation call hands out.
template <class T>
using Owned = std::unique_ptr<T, ReleaseDeleter>;

}  // namespace plat::gfx
