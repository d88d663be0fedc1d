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
