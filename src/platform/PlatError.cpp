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
    {0x8007001Eu, "DIERR_INPUTLOST", "Access to the input device has been lost. It must be reacquired."},
    {0x8007000Cu, "DIERR_NOTACQUIRED", "The operation cannot be performed unless the device is acquired."},
    {0x800700AAu, "DIERR_ACQUIRED", "The operation cannot be performed while the device is acquired."},
    {0x80070002u, "DIERR_NOTFOUND", "The requested object does not exist."},
    {0x80040154u, "DIERR_DEVICENOTREG", "The device or device instance is not registered with the input system."},
    {0x80040209u, "DIERR_UNPLUGGED", "The operation could not be completed because the device is not plugged in."},
    {0x8007047Eu, "DIERR_OLDDIRECTINPUTVERSION", "The application requires a newer version of the input system."},
    {0x80070481u, "DIERR_BETADIRECTINPUTVERSION", "The application was written for an unsupported prerelease version of the input system."},
    // gfx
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
