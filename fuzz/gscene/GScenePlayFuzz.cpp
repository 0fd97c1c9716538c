// What scene objects do with a mesh scene's contents, on arbitrary bytes
// loaded as a "gscene" resource: every mesh and collision shape picked with
// rays through its bounds and across them, every motion track played
// forwards, backwards, looping, with no length and with times far outside
// its keys, and every mesh's clips played by its animation controller
// (morph, texture frames, skinning) with its vertices written and copied.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/MemoryStream.h"
#include "engine/render/GScene.h"
#include "engine/render/MeshAnimController.h"
#include "engine/render/ModelInstance.h"
#include "engine/resources/ResourceSource.h"
#include "engine/scene/MeshAnimControllers.h"
#include "engine/scene/ModelHandle.h"
#include "engine/scene/MotionPlayer.h"
#include "engine/scene/Transform.h"
#include "fuzz/FuzzDevice.h"

namespace {

const char* const kName = "fuzz";

// Rays along each axis through the box's centre, one crossing it slantwise,
// and one lying in the z = 0 plane.
void Pick(const cModelHandle& handle) {
    const cBoundBox& box = handle.GetBoundingBox();
    const cVector3 centre = (box.min + box.max) * 0.5f;
    const cVector3 size = box.max - box.min;
    const cRay rays[] = {
        {centre - cVector3(0, 0, size.z + 1), {0, 0, 2 * size.z + 2}},
        {centre - cVector3(size.x + 1, 0, 0), {2 * size.x + 2, 0, 0}},
        {centre - cVector3(0, size.y + 1, 0), {0, 2 * size.y + 2, 0}},
        {box.min - cVector3(1, 1, 1), size + cVector3(2, 2, 2)},
        {{box.min.x - 1, centre.y, 0}, {size.x + 2, 0, 0}},
    };
    for (const cRay& ray : rays) {
        cVector3 point;
        handle.IntersectsRay(ray);
        handle.RayHitPoint(ray, point);
    }
}

void Play(cMotionPlayer& player, const cGScene& scene) {
    // Segments from the track's own key times and from far outside them.
    const std::vector<float>& times = scene.GetTables().keyTimes;
    const float a = times.empty() ? 0.0f : times.front();
    const float b = times.empty() ? 1.0f : times.back();
    player.AddMotion("forward", a, b, 1.0f, false);
    player.AddMotion("backward", b, a, 0.5f, true);
    player.AddMotion("still", a, b, 0.0f, true);
    player.AddMotion("outside", -1e30f, 1e30f, -3.0f, false);
    player.AddMotion("wide", a - 100.0f, b + 100.0f, 2.0f, true);
    for (const char* name : {"forward", "backward", "still", "outside", "wide"}) {
        player.Play(name);
        for (float dt : {0.0f, 0.3f, 0.7f, 5.0f, 1e9f})
            player.Advance(dt);
        player.Seek(-2.0f);
        player.Seek(0.25f);
        player.Seek(1e20f);
        player.ConsumeEnd();
    }
}

// Every clip of the mesh, blended with the one before it, at zero, odd and
// huge steps, forwards and backwards, with no length and a long one; the
// pose written before each would-be draw, and once more into a copy.
void Animate(cModelInstance& model, const cGScene& scene) {
    cMeshAnimController* controller = model.GetController();
    const cGSceneMesh* mesh = model.GetMesh();
    if (!controller || !mesh)
        return;
    const cGSceneTables& tables = scene.GetTables();
    for (uint32_t c = mesh->clips.first; c < mesh->clips.end; ++c) {
        const std::string name = tables.GetString(tables.clips[c].name);
        controller->SetClipDuration(name, c % 3 == 0 ? 0.0f : 2.5f);
        controller->SetClipLooped(name, c % 2 == 0);
        cMeshAnimPlayParams params;
        params.clip = name;
        params.fadeIn = c % 2 ? 0.0f : 0.3f;
        controller->Play(static_cast<int>(c % 2), params);
        controller->SetForward(c % 4 != 1);
        for (float dt : {0.0f, 0.1f, 0.7f, 5.0f, 1e9f}) {
            controller->Update(dt);
            controller->ApplyVertices(nullptr);
        }
        controller->SetTime(-3.0f);
        controller->SetTime(1e30f);
        controller->ApplyVertices(nullptr);
        controller->Pause(0);
    }
    cModelInstance copy(model);
    if (copy.GetController()) {
        copy.GetController()->Update(0.25f);
        copy.GetController()->ApplyVertices(nullptr);
    }
}

void Exercise(cGSceneResource& resource) {
    const cGScene* scene = resource.GetScene();
    if (!scene)
        return;
    const std::string prefix = std::string(kName) + ".";
    for (const cGSceneMesh& mesh : scene->GetMeshes()) {
        cModelInstance model;
        model.SetModel(prefix + mesh.GetName(), false);
        cModelHandle handle;
        handle.Init(&model);
        Pick(handle);
        Animate(model, *scene);
    }
    const cGSceneTables& tables = scene->GetTables();
    for (const cGSceneCollision& shape : tables.collisions) {
        cModelHandle handle;
        handle.SetName(prefix + tables.GetString(shape.name));
        Pick(handle);
    }
    for (const cGSceneMotion& motion : tables.motions) {
        cTransform transform;
        cMotionPlayer player(transform, prefix + tables.GetString(motion.name));
        if (!player.HasTrack())
            std::abort(); // every track of a loaded scene is found by its name
        Play(player, *scene);
        const cMatrix& m = transform.GetLocalMatrix();
        volatile float sink = m.m41 + transform.GetColour()[0];
        (void)sink;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MakeFuzzDevice();
    cMeshAnimController::SetFactory(&CreateMeshAnimController);
    if (size > 0xFFFFFFFFu)
        return 0;
    cSharedPtr<cStream> bytes(new cMemoryStream(data, static_cast<uint32_t>(size)));
    auto* resource = new cGSceneResource(kName, cResourceSource(bytes, ""));
    resource->Register();
    {
        cResourcePtr<cGSceneResource> held(kName);
        if (held)
            Exercise(*held);
    }
    resource->Unregister();
    delete resource;
    return 0;
}
