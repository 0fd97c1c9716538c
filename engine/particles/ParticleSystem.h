#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/math/Matrix.h"
#include "engine/math/Vector3.h"
#include "engine/particles/EmitterParticle.h"
#include "engine/particles/ParticleResource.h"
#include "engine/render/DirectXVertexBuffer.h"
#include "engine/render/Material.h"
#include "engine/scene/ModelHandle.h"

class cModelInstance;

// One particle of a particle system: born at the emitter's transform, it
// flies along its launch direction under gravity, spins, grows in and
// shrinks out, and takes its colour from the definition's curve over its
// life. Its quad is in world coordinates, facing the camera.
struct cParticle {
    cMatrix m_spawnRotation; // the emitter transform at birth, without translation
    cVector3 m_origin;       // the emitter's position at birth
    cVector3 m_displacement; // from the origin
    cVector3 m_velocity;     // in the axes of the spawn rotation
    cParticleQuad m_quad;
    uint32_t m_color = 0xFFFFFFFFu;
    uint32_t m_nextKey = 0;
    uint32_t m_previousKey = 0;
    float m_angle = 0.0f;
    float m_spin = 0.0f; // radians per second
    float m_speed = 0.0f;
    float m_size = 0.0f;
    float m_age = 0.0f;
    float m_life = 0.0f;
};

// Plays one particle-system definition: bursts of particles while a named
// mode plays, within the definition's emission window. The definition is not
// owned: whoever made the system keeps its resource loaded while it lives.
//
// Random spreads draw from the process-wide generator (RandomFloat), so a
// seeded generator repeats a run exactly.
//
// Threads: made on either thread; updated and drawn on the main thread.
class cParticleSystem {
public:
    // The most particles one system keeps alive; bursts beyond it are cut.
    // A definition's burst count is its own, so this bounds what a file
    // can make a frame cost.
    static constexpr size_t kMaxParticles = 65536;

    explicit cParticleSystem(const cParticleSystemDef& def);
    ~cParticleSystem();
    cParticleSystem(const cParticleSystem&) = delete;
    cParticleSystem& operator=(const cParticleSystem&) = delete;

    // The emitter's world matrix for the next update.
    void SetTransform(const cMatrix& world) { m_transform = world; }
    void Update(float dt);
    // The particles as camera-facing quads, with the definition's texture
    // times their colour; the world matrix is identity for the draw.
    void Draw();

    // Starts the named mode from its beginning; an unknown name changes nothing.
    void SetMode(const std::string& name);
    // A looping mode plays one more full duration, then stops.
    void StopLooping();
    // The model new particles are spread over (null: born at the emitter).
    void SetShape(cModelInstance* model);
    void Clear() { m_particles.clear(); }

    float GetDuration() const { return m_duration; }
    // Sets the remaining time too.
    void SetDuration(float seconds) { m_duration = m_remaining = seconds; }
    float GetRemainingTime() const { return m_remaining; }
    bool IsLooping() const { return m_looping; }
    void SetLooping(bool loop) { m_looping = loop; }
    bool IsPlaying() const { return m_playing; }
    void ResetEmission() { m_emissionTimer = 0.0f; }

    // The pre-sized particle count: (life + life spread) x count / interval,
    // within 0 .. kMaxParticles; the burst count alone when the interval is
    // not above 0.
    size_t GetMaxParticles() const { return m_maxParticles; }
    const std::vector<cParticle>& GetParticles() const { return m_particles; }
    const cParticleSystemDef& GetDef() const { return *m_def; }

private:
    void Burst();
    bool WindowTouched() const;
    cVector3 ShapeOffset();
    void Spawn(const cMatrix& transform, const cVector3& motion);
    // False once the particle has died.
    bool Step(cParticle& p, float dt) const;
    void UpdateColor(cParticle& p) const;

    const cParticleSystemDef* m_def;
    std::map<std::string, cParticleMode> m_modes;
    std::vector<cParticle> m_particles;
    size_t m_maxParticles = 0;
    cModelHandle m_shape;
    cMaterial m_material;
    cDirectXVertexBuffer m_vertices;
    cMatrix m_transform;
    cMatrix m_previousTransform;
    bool m_previousSet = false;
    float m_remaining = 0.0f;
    float m_modeTime = 0.0f;
    float m_emissionTimer = 0.0f;
    float m_duration = 0.0f;
    bool m_playing = false;
    bool m_looping = false;
    // The camera's axes for this update's quads.
    cVector3 m_right{1, 0, 0}, m_up{0, 1, 0}, m_forward{0, 0, 1};
};
