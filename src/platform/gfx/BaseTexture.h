#pragma once

#include "platform/gfx/Resource.h"

namespace plat::gfx {

// What a texture stage can sample: a 2-D or a cube texture.
class BaseTexture : public Resource {
public:
    virtual D3DRESOURCETYPE GetType() const = 0;
    UINT GetLevelCount() const { return levels_; }
    BackendHandle Handle() const { return handle_; }
    D3DFORMAT Format() const { return format_; }

protected:
    BaseTexture(Device& device, D3DPOOL pool, BackendHandle handle, UINT levels, D3DFORMAT format);
    ~BaseTexture() override;

private:
    BackendHandle handle_;
    UINT levels_;
    D3DFORMAT format_;
};

}  // namespace plat::gfx
