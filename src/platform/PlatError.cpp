/*
 * Maps 32-bit status codes to symbolic names and one-line descriptions for the error report. Every
 * code sits in one static table grouped by layer. Find scans it, and both public lookups fall back
 * to fixed strings when nothing matches. Every returned pointer points at a string literal, so it
 * stays valid for the whole run and is never freed.
 */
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
    {0x88760818u, "D3DERR_WRONGTEXTUREFORMAT", "The pixel format of the texture surface is not valid."},
    {0x88760827u, "D3DERR_DRIVERINTERNALERROR", "Internal driver error."},
    {0x88760866u, "D3DERR_NOTFOUND", "The requested item was not found."},
    {0x88760868u, "D3DERR_DEVICELOST", "The device has been lost but cannot be reset at this time."},
    {0x88760869u, "D3DERR_DEVICENOTRESET", "The device has been lost but can be reset at this time."},
    {0x8876086Au, "D3DERR_NOTAVAILABLE", "This device does not support the queried technique."},
    {0x8876086Cu, "D3DERR_INVALIDCALL", "Invalid call."},
    {0x8876017Cu, "D3DERR_OUTOFVIDEOMEMORY", "Not enough display memory to perform the operation."},
    // gfxx
    {0x88760B59u, "D3DXERR_INVALIDDATA", "The data is invalid."},
    // audio
    {0x80004004u, "E_ABORT", "The operation was aborted, or nothing was there to take."},
    {0x800401F0u, "CO_E_NOTINITIALIZED", "The object is not initialized: no file is open."},
    {0x8878001Eu, "DSERR_CONTROLUNAVAIL", "The buffer control requested is not available."},
    {0x88780032u, "DSERR_INVALIDCALL", "This function is not valid for the current state of this object."},
    {0x88780046u, "DSERR_PRIOLEVELNEEDED", "The caller does not have the priority level required."},
    {0x88780064u, "DSERR_BADFORMAT", "The specified wave format is not supported."},
    {0x88780078u, "DSERR_NODRIVER", "No sound driver is available for use."},
    {0x88780096u, "DSERR_BUFFERLOST", "The buffer memory has been lost and must be restored."},
    {0x80040209u, "VFW_E_NOT_CONNECTED", "The operation cannot be performed because nothing was rendered."},
    {0x80040216u, "VFW_E_NOT_FOUND", "The file was not found."},
    {0x80040218u, "VFW_E_CANNOT_RENDER", "No combination of filters could be found to render the stream."},
    {0x80040227u, "VFW_E_WRONG_STATE", "The operation could not be performed because the graph is in the wrong state."},
    {0x80040240u, "VFW_E_UNKNOWN_FILE_TYPE", "The media type of this file is not recognized."},
    {0x80040256u, "VFW_E_NO_AUDIO_HARDWARE", "Cannot play back the audio stream: no audio hardware is available."},
    // video
    // physics
};

const ErrorText* Find(uint32_t status) {
    // A linear scan in table order, so the first entry with a given code wins: 0x80040209 is
    // listed under input and again under audio, and lookups give the input entry.
    for (const ErrorText& text : kErrorTexts) {
        // Codes are compared as whole 32-bit values, with no facility or severity bits masked, so
        // 0x80070002 matches only that exact code.
        if (text.code == status) {
            return &text;
        }
    }
    return nullptr;
}

}  // namespace

// The status is taken as unsigned: an HRESULT such as E_FAIL, negative as an int32_t, converts to
// the same bits, 0x80004005, and finds E_FAIL.
const char* ErrorName(uint32_t status) {
    const ErrorText* text = Find(status);
    // A code that is not listed gives the literal Unknown rather than null, so the result can go
    // straight into a format string.
    return text != nullptr ? text->name : "Unknown";
}

const char* ErrorDescription(uint32_t status) {
    const ErrorText* text = Find(status);
    // The same lookup as ErrorName, with n/a for a code that is not listed; a caller that wants
    // both strings scans the table twice.
    return text != nullptr ? text->description : "n/a";
}

}  // namespace plat
