#include "platform/PlatError.h"


namespace plat {
namespace {

// One table for every layer; each layer keeps its codes in its own block.
constexpr ErrorText kErrorTexts[] = {
    // Common statuses.
    {0x00000000u, "S_OK", "The operation completed successfully."},
    {0x00000001u, "S_FALSE", "The operation completed with a false result."},
    {0x80004005u, "E_FAIL", "An undetermined error occurred."},
    {0x80004001u, "E_NOTIMPL", "The function is not implemented."},
    {0x80004002u, "E_NOINTERFACE", "No such interface is supported."},
    {0x80004003u, "E_POINTER", "An invalid pointer was passed."},
    {0x80070005u, "E_ACCESSDENIED", "Access is denied."},
    {0x8007000Eu, "E_OUTOFMEMORY", "Not enough memory to complete the operation."},
    {0x80070057u, "E_INVALIDARG", "An invalid parameter was passed."},
    // win
    // input
    // gfx
    {0x88760818u, "D3DERR_WRONGTEXTUREFORMAT", "The pixel format of the texture surface is not valid."},
    {0x88760827u, "D3DERR_DRIVERINTERNALERROR", "Internal driver error."},
    {0x88760866u, "D3DERR_NOTFOUND", "The requested item was not found."},
    {0x88760868u, "D3DERR_DEVICELOST", "The device has been lost but cannot be reset at this time."},
    {0x88760869u, "D3DERR_DEVICENOTRESET", "The device has been lost but can be reset at this time."},
    {0x8876086Au, "D3DERR_NOTAVAILABLE", "This device does not support the queried technique."},
    {0x8876086Cu, "D3DERR_INVALIDCALL", "Invalid call."},
    {0x8876017Cu, "D3DERR_OUTOFVIDEOMEMORY", "Not enough display memory to perform the operation."},
    // gfxx
    // audio
    // video
    // physics
};

const ErrorText* Find(uint32_t status) {
    for (const ErrorText& text : kErrorTexts) {
        if (text.code == status) {
            return &text;
        }
    }
    return nullptr;
}

}  // namespace

const char* ErrorName(uint32_t status) {
    const ErrorText* text = Find(status);
    return text != nullptr ? text->name : "Unknown";
}

const char* ErrorDescription(uint32_t status) {
    const ErrorText* text = Find(status);
    return text != nullptr ? text->description : "n/a";
}

}  // namespace plat
