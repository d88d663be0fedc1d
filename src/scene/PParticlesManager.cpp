/*
 * Loads the particle definitions and owns every particle they spawn. Begin fills four tables
 * inside one AssetLoad, sharing a LoadMaterials cache so each distinct material request reaches
 * the material manager once. The release lambda empties the tables when that load is refused.
 * SpawnParticle finds a definition by the record's name, takes one unit of the live budget, and
 * adds the definition to active_ on its first particle. Update steps each active list, drops the
 * ones left empty, builds the rest into the render block and recounts the budget. Every
 * definition's follow-ups return through SpawnFollowUp and the global pointer, so they pass the
 * same lookup and budget.
 */
#include "scene/PParticlesManager.h"

#include "Render/PMaterialManager.h"
#include "Render/PEffect.h"
#include "Render/PRender.h"
#include "Render/PTexture.h"
#include "core/AssetLoad.h"
#include "core/Budgets.h"
#include "core/CheckedNumber.h"
#include "core/PFileReader.h"
#include "core/PLog.h"
#include "core/ReleaseStorage.h"
#include "core/TextUtils.h"
#include "platform/Random.h"
#include "scene/PQuadListEx.h"
#include "scene/ParticleFiles.h"

namespace {

// Set by the constructor and cleared by the destructor only while it still points at that
// instance, so destroying an older manager after a newer one was built leaves the newer one
// reachable.
CPParticlesManager* g_ParticlesManager = nullptr;

constexpr const char* kParticlesFile = "Data\\particles.dat";
constexpr const char* kSpotsFile = "Data\\spots.dat";
constexpr const char* kSystemsFile = "Data\\particlesystems.dat";
constexpr const char* kFlamesFile = "Data\\flames.dat";
// Radians per degree, used to turn a whole-degree angle into radians.
constexpr float kDegree = 0.017453292f;
// Where the intervals of CreateSystem come from.
constexpr const char* kModelSystems = "a model's \"psystem\" record";

// Loads a particle file whole; logs and answers false when it cannot.
bool LoadFile(CPFileReader& file) {
    if (plat::Succeeded(file.Load())) {
        return true;
    }
    LogMessage(GetLogStream(), 0, "Particle file \"%s\" could not be loaded; particles stay off",
               file.GetPath().c_str());
    return false;
}

// The file length narrowed to the int32_t size the definition readers take.
int32_t Size(const CPFileReader& file) { return static_cast<int32_t>(file.GetLength()); }

// The spawner of every definition. It goes through the global manager rather than a captured one,
// so a follow-up meets the same name lookup and live budget as any spawn, and does nothing once no
// manager exists.
void SpawnFollowUp(const ParticleSpawnRecord& record) {
    if (CPParticlesManager* manager = GetParticlesManager()) {
        manager->SpawnParticle(record);
    }
}

// A particle of the record: it starts unturned, except debris, which takes
// a random whole degree.
QuadParticle MakeParticle(const ParticleSpawnRecord& record) {
    QuadParticle particle(record);
    // Only this exact name takes a random angle: Rand() % 360 gives 0 to 359 whole degrees, so 90
    // becomes about 1.571 radians.
    if (record.name == "derbis") {
        particle.angle = static_cast<float>(plat::Rand() % 360) * kDegree;
    }
    return particle;
}

}  // namespace

// The materials of one load by what their requests name, so a picture and
// an effect are looked up on disk once a load however many definitions
// name them, and every spelling of a name is one request.
class CPParticlesManager::LoadMaterials {
public:
    CPRefPtr<CPMaterial> Get(int32_t layer, const std::string& effect, const std::string& texture) {
        CPMaterialManager* const materials = GetMaterialManager();
        if (materials == nullptr) {
            return nullptr;
        }
        // Layer, effect key and texture key joined by newlines; the separators keep layer 2 with
        // an effect starting "2" apart from layer 22.
        const std::string key =
            std::to_string(layer) + '\n' + CPEffect::KeyOf(effect) + '\n' + CPTexture::RequestKeyOf(texture);
        // operator[] inserts an empty pointer on first sight of a key. A request the material
        // manager could not satisfy stays empty and is asked again the next time it comes up.
        CPRefPtr<CPMaterial>& material = byRequest_[key];
        if (!material) {
            material = materials->GetMaterial(layer, effect, {texture});
        }
        return material;
    }

private:
    std::unordered_map<std::string, CPRefPtr<CPMaterial>> byRequest_;
};

CPParticlesManager* GetParticlesManager() { return g_ParticlesManager; }

CPParticlesManager::CPParticlesManager() {
    // Published in both places from construction on, so systems built during Begin can already
    // find their emitter definitions.
    g_ParticlesManager = this;
    CPParticleSource::Publish(this);
}

CPParticlesManager::~CPParticlesManager() {
    emitters_.clear();
    active_.clear();
    definitions_.clear();
    flames_.clear();
    if (g_ParticlesManager == this) {
        g_ParticlesManager = nullptr;
    }
    if (CPParticleSource::Instance() == this) {
        CPParticleSource::Publish(nullptr);
    }
}

// The definitions are one load: their textures count against one budget.
// Refused for the memory they would take, there are none, and particles
// stay off as without their files.
bool CPParticlesManager::Begin() {
    bool loaded = false;
    // The first lambda builds the tables. The && chain stops at the first file that cannot be
    // loaded and keeps the tables read before it. The second lambda empties all three tables when
    // the load is refused for its memory.
    AssetLoad::Build(
        std::string("Particles ") + kParticlesFile,
        [&](AssetLoad& load) {
            LoadMaterials materials;
            loaded = LoadQuadDefinitions(load, materials, kParticlesFile, kParticleLayer, false) &&
                     LoadQuadDefinitions(load, materials, kSpotsFile, kSpotLayer, true) &&
                     LoadEmitterDefinitions(load) && LoadFlames(load);
        },
        [this] {
            ReleaseStorage(definitions_);
            ReleaseStorage(emitters_);
            ReleaseStorage(flames_);
        });
    // The task starts only when all four files were read.
    return loaded && CPTask::Begin();
}

bool CPParticlesManager::LoadQuadDefinitions(AssetLoad& load, LoadMaterials& materials, const char* path,
                                             int32_t baseLayer, bool spots) {
    CPFileReader file(path);
    if (!LoadFile(file)) {
        return false;
    }
    const AssetLoad::Parsing parsing(load, file.GetPath());
    ReadQuadDefinitions(path, file.GetData(), Size(file),
                        [&](const QuadDefinitionLine& line) { AddDefinition(line, materials, baseLayer, spots); });
    return true;
}

void CPParticlesManager::AddDefinition(const QuadDefinitionLine& line, LoadMaterials& materials, int32_t baseLayer,
                                       bool spots) {
    // Spot definitions are CPQuadListEx lists; particle definitions are plain CPQuadList lists.
    const CPRefPtr<CPQuadList> definition(spots ? new CPQuadListEx : new CPQuadList);
    // A 1 by 1 atlas is the whole texture, so no atlas is set for it.
    if (line.atlasColumns != 1 || line.atlasRows != 1) {
        definition->SetAtlas(line.atlasColumns, line.atlasRows);
    }
    // A material that could not be got leaves the definition without one, but it is still
    // registered and can spawn.
    if (const CPRefPtr<CPMaterial> material = materials.Get(baseLayer + line.layerOffset, line.effect, line.texture)) {
        definition->SetMaterial(material);
    }
    for (const QuadKey& key : line.keys) {
        definition->AddKey(key);
    }
    definition->SetSpawner(SpawnFollowUp);
    // A later line with the same name replaces the earlier one. Spots load after particles, so a
    // spot sharing a particle's name takes its place.
    definitions_[line.name] = definition;
}

bool CPParticlesManager::LoadEmitterDefinitions(AssetLoad& load) {
    CPFileReader file(kSystemsFile);
    if (!LoadFile(file)) {
        return false;
    }
    const AssetLoad::Parsing parsing(load, file.GetPath());
    ReadEmitterDefinitions(kSystemsFile, file.GetData(), Size(file),
                           [&](const std::string& name, const ParticleEmitterDef& emitter) { emitters_[name] = emitter; });
    return true;
}

bool CPParticlesManager::LoadFlames(AssetLoad& load) {
    CPFileReader file(kFlamesFile);
    if (!LoadFile(file)) {
        return false;
    }
    const AssetLoad::Parsing parsing(load, file.GetPath());
    ReadFlameDefinitions(kFlamesFile, file.GetData(), Size(file), [&](const FlameDefinitionLine& line) {
        // Flames have no owner; their index in flames_, in file order, is the flame type
        // CloneFlame takes.
        const CPRefPtr<CPParticleSystem> flame(new CPParticleSystem(nullptr, line.emitters));
        flame->SetEmissionInterval(line.interval);
        flame->SetLifetime(line.lifetime);
        flame->SetDamage(line.damage);
        flames_.push_back(flame);
    });
    return true;
}

void CPParticlesManager::Update() {
    CPRender* const render = GetRender();
    // Without a renderer or block, particles still move and expire, only nothing is built for
    // drawing.
    const CPRefPtr<CPRenderBlock> block = render != nullptr ? render->GetRenderBlock() : nullptr;
    // Follow-ups spawned while a list updates may append definitions; the
    // walk reaches them in this pass.
    for (auto it = active_.begin(); it != active_.end();) {
        const CPRefPtr<CPQuadList>& definition = *it;
        definition->Update();
        // A list emptied by its update leaves active_; SpawnParticle adds it back with its next
        // particle.
        if (!definition->HasParticles()) {
            it = active_.erase(it);
            continue;
        }
        if (block) {
            block->Build(definition);
        }
        ++it;
    }
    // The budget's count is replaced by the true total each pass, so particles that died this pass
    // free their room.
    liveParticles_.Recount(CountLiveParticles());
}

int32_t CPParticlesManager::CountLiveParticles() const {
    size_t live = 0;
    for (const CPRefPtr<CPQuadList>& definition : active_) {
        live += definition->GetParticleCount();
    }
    return static_cast<int32_t>(live);
}

bool CPParticlesManager::SpawnParticle(const ParticleSpawnRecord& record) {
    const auto found = definitions_.find(record.name);
    if (found == definitions_.end()) {
        return false;
    }
    // The callback is what writes the refusal line when the budget refuses this particle.
    if (!liveParticles_.Take(1, [&] { LogRefusal(record.name); })) {
        return false;
    }
    const CPRefPtr<CPQuadList>& definition = found->second;
    // Added only while it has no particles, that is, on its first particle since it was last
    // dropped.
    if (!definition->HasParticles()) {
        active_.push_back(definition);
    }
    definition->AddQuad(MakeParticle(record));
    return true;
}

void CPParticlesManager::LogRefusal(const std::string& name) const {
    LogMessage(GetLogStream(), 0,
               "Particle \"%s\" not spawned: %d particles live, the most there can be; particles are refused, "
               "without further lines, until a quarter of them have died\n",
               ClipForLog(name).c_str(), kMostLiveParticles);
}

void CPParticlesManager::ClearAll() {
    // Every definition is cleared, not only the active ones, and the budget count restarts from
    // zero.
    for (const auto& [name, definition] : definitions_) {
        definition->Clear();
    }
    active_.clear();
    liveParticles_.Clear();
}

CPRefPtr<CPParticleSystem> CPParticlesManager::CloneFlame(int32_t flameType) const {
    // A negative type or one at or past the flame count gives null.
    if (flameType < 0 || static_cast<size_t>(flameType) >= flames_.size()) {
        return nullptr;
    }
    return flames_[flameType]->CloneSystem();
}

CPRefPtr<CPTask> CPParticlesManager::CreateSystem(CPGameObject* owner, const std::vector<std::string>& definitions,
                                                 float interval) {
    // Names that resolve to nothing still make a system: it spawns nothing
    // but its emissions reach the owner's script as every system's do.
    const CPRefPtr<CPParticleSystem> system(new CPParticleSystem(owner, definitions));
    // The owner's name, or empty without an owner, tells the check which entry a bad interval came
    // from.
    const std::string_view entry = owner != nullptr ? std::string_view(owner->GetName()) : std::string_view();
    // An interval outside its range is reported and not set, so the system keeps kDefaultInterval,
    // 0.5 seconds.
    if (CheckNumber(interval, IntervalRange(interval),
                    {kModelSystems, entry, "emission interval", "the system keeps its default"})) {
        system->SetEmissionInterval(interval);
    }
    return system;
}

CPRefPtr<CPTask> CPParticlesManager::CloneSystem(const CPTask& system, CPGameObject* owner) {
    // Only particle systems can be cloned here; any other task gives null.
    const auto* const particles = dynamic_cast<const CPParticleSystem*>(&system);
    if (particles == nullptr) {
        return nullptr;
    }
    const CPRefPtr<CPParticleSystem> copy = particles->CloneSystem();
    // CloneSystem copies the old owner, so the new one is set afterwards.
    copy->SetOwner(owner);
    return copy;
}

CPRefPtr<CPTask> CPParticlesManager::CloneFlame(int32_t type, CPGameObject* owner) {
    const CPRefPtr<CPParticleSystem> flame = CloneFlame(type);
    if (flame) {
        flame->SetOwner(owner);
    }
    return flame;
}

CPRefPtr<CPQuadList> CPParticlesManager::FindDefinition(const std::string& name) const {
    const auto found = definitions_.find(name);
    return found != definitions_.end() ? found->second : nullptr;
}

ParticleEmitterDef* CPParticlesManager::FindEmitter(const std::string& name) {
    const auto found = emitters_.find(name);
    // A pointer into the map, not a copy: callers that change the definition through it change it
    // for every later system of that name.
    return found != emitters_.end() ? &found->second : nullptr;
}
