/*
 * Holds the published particle source; Instance returns null until Publish stores one.
 */
#include "scene/ParticleSource.h"

namespace {

CPParticleSource* g_ParticleSource = nullptr;

}  // namespace

CPParticleSource* CPParticleSource::Instance() { return g_ParticleSource; }

void CPParticleSource::Publish(CPParticleSource* source) { g_ParticleSource = source; }
