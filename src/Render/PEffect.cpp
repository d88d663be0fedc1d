/*
 * Turns an effect request text into a compiled effect. Load reads the named file from the effects
 * folder, or simple.fx when the file is missing, and compiles it into the manager's pool only when
 * the request says shared. It offers a pooled effect to the manager as the owner of the shared
 * handles, picks the first valid technique, and collects the time handle and the tex0, tex1, ...
 * handles. The destructor drops the effect's cache entry, and device loss and reset pass through
 * to the compiled effect.
 */
#include "Render/PEffect.h"

#include <algorithm>

#include "Render/DeviceFiles.h"
#include "Render/PEffectManager.h"
#include "Render/PTexture.h"
#include "Render/PTextureBlock.h"
#include "Render/RenderDevice.h"
#include "core/PFileReader.h"
#include "core/PLog.h"
#include "core/PTokenizer.h"
#include "core/PathResolver.h"
#include "core/ReadFailure.h"

using namespace plat;
using namespace plat::gfxx;

namespace {

constexpr const char* kSource = "Render/PEffect";
constexpr const char* kFolder = "Data\\Effects\\";

struct EffectRequest {
    std::string file;
    bool shared = false;
};

// The first token is the file; any later token equal to "shared" sets the flag. So
// "water.fx,shared" asks for a pooled water.fx, and "water.fx,x" for an unpooled one.
EffectRequest ParseRequest(const std::string& name) {
    EffectRequest request;
    CPTokenizer tokens(name, ",", true);
    tokens.NextToken(request.file);
    std::string option;
    while (tokens.NextToken(option)) {
        request.shared = request.shared || option == "shared";
    }
    return request;
}

}  // namespace

CPEffect::~CPEffect() {
    if (CPEffectManager* manager = GetEffectManager()) {
        manager->RemoveEffect(*this);
    }
}

std::string CPEffect::KeyOf(const std::string& name) {
    const EffectRequest request = ParseRequest(name);
    // "a.fx,shared" becomes PathKey of "Data\\Effects\\a.fx" followed by ",shared", so other
    // options never split the cache.
    return PathKey(kFolder + request.file) + (request.shared ? ",shared" : "");
}

void CPEffect::SetName(const std::string& name) {
    name_ = name;
    typeName_ = "CPEffect - " + name;
}

bool CPEffect::Load(const std::string& name) {
    SetName(name);
    const EffectRequest request = ParseRequest(name);
    CPFileReader file(kFolder + request.file);
    bool compiled = false;
    bool pooled = request.shared;
    if (Succeeded(file.Load())) {
        compiled = Compile(file, pooled, 69);
    } else {
        LogReadFailure("Effect " + name + " (drawn with simple.fx)", file.GetPath());
        // A missing file is drawn with the plain effect, never pooled.
        CPFileReader simple(std::string(kFolder) + "simple.fx");
        pooled = false;
        compiled = Succeeded(simple.Load()) && Compile(simple, false, 89);
    }
    if (!compiled) {
        return false;
    }
    CPEffectManager* manager = GetEffectManager();
    if (pooled && manager != nullptr) {
        manager->OfferSharedOwner(*this);
    }
    D3DXHANDLE technique = nullptr;
    // Starting from null, this gives the first technique the device can run; if there is none,
    // technique stays null.
    effect_->FindNextValidTechnique(nullptr, &technique);
    effect_->SetTechnique(technique);
    FindHandles();
    return true;
}

bool CPEffect::Compile(const CPFileReader& file, bool pooled, int reportLine) {
    CPEffectManager* manager = GetEffectManager();
    EffectPool* pool = pooled && manager != nullptr ? manager->GetPool() : nullptr;
    effect_ = CompileEffectFile(GetRenderDevice(), file, pool, kSource, reportLine);
    return effect_ != nullptr;
}

void CPEffect::FindHandles() {
    textureHandles_.clear();
    time_ = effect_->GetParameterByName(nullptr, "time");
    // Stops at the first missing name: with tex0, tex1 and tex3 declared, only two handles are
    // kept.
    for (int i = 0;; ++i) {
        const std::string texture = "tex" + std::to_string(i);
        const D3DXHANDLE handle = effect_->GetParameterByName(nullptr, texture.c_str());
        if (handle == nullptr) {
            break;
        }
        textureHandles_.push_back(handle);
    }
}

void CPEffect::SetTextures(const CPTextureBlock& block) {
    if (!effect_) {
        return;
    }
    const size_t count = std::min(textureHandles_.size(), block.GetTextures().size());
    for (size_t i = 0; i < count; ++i) {
        effect_->SetTexture(textureHandles_[i], block.GetTextures()[i]->GetBaseTexture());
    }
}

void CPEffect::OnLostDevice() {
    if (effect_) {
        effect_->OnLostDevice();
    }
}

void CPEffect::OnResetDevice() {
    if (effect_) {
        effect_->OnResetDevice();
    }
}
