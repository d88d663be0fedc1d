#pragma once

#include <cstdint>

namespace plat::gfxx {

// Names a parameter, technique or pass of an effect. A handle an effect gave
// out is its own; any other value is read as the name of what is meant, so
// callers may pass "g_mWorld" where a handle goes.
using D3DXHANDLE = const char*;

enum D3DXPARAMETER_CLASS : uint32_t {
    D3DXPC_SCALAR = 0,
    D3DXPC_VECTOR = 1,
    D3DXPC_MATRIX_ROWS = 2,
    D3DXPC_MATRIX_COLUMNS = 3,
    D3DXPC_OBJECT = 4,
    D3DXPC_STRUCT = 5,
};

enum D3DXPARAMETER_TYPE : uint32_t {
    D3DXPT_VOID = 0,
    D3DXPT_BOOL = 1,
    D3DXPT_INT = 2,
    D3DXPT_FLOAT = 3,
    D3DXPT_STRING = 4,
    D3DXPT_TEXTURE = 5,
    D3DXPT_TEXTURE1D = 6,
    D3DXPT_TEXTURE2D = 7,
    D3DXPT_TEXTURE3D = 8,
    D3DXPT_TEXTURECUBE = 9,
};

// Flags of a parameter description.
constexpr uint32_t D3DX_PARAMETER_SHARED = 1;

// Flags of Effect::Begin.
constexpr uint32_t D3DXFX_DONOTSAVESTATE = 1u << 0;

struct D3DXEFFECT_DESC {
    const char* Creator;
    uint32_t Parameters;
    uint32_t Techniques;
    uint32_t Functions;
};

struct D3DXPARAMETER_DESC {
    const char* Name;
    const char* Semantic;
    D3DXPARAMETER_CLASS Class;
    D3DXPARAMETER_TYPE Type;
    uint32_t Rows;
    uint32_t Columns;
    uint32_t Elements;
    uint32_t Annotations;
    uint32_t StructMembers;
    uint32_t Flags;
    uint32_t Bytes;
};

struct D3DXTECHNIQUE_DESC {
    const char* Name;
    uint32_t Passes;
    uint32_t Annotations;
};

struct D3DXPASS_DESC {
    const char* Name;
    uint32_t Annotations;
};

}  // namespace plat::gfxx
