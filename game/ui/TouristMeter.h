#pragma once
#include <string>

#include "engine/math/BoundBox.h"
#include "engine/scene/GameGeometry.h"

// Where the copies of the tourist model go along the meter: the first
// copy's x, the distance to the next copy (leftwards) and how many copies.
// Copies that fit lie side by side at the model's width, ending at
// left + count x width; too many are squeezed so the first sits at right.
struct sTouristRow {
    float firstX = 0.0f;
    float step = 0.0f;
    int count = 0;
};
// count is capped at cTouristMeter::kMaxTourists; none without a model
// width or with no tourists.
sTouristRow LayOutTourists(float left, float right, float modelWidth, int tourists);

// The "touristmetr" scene object: draws a row of copies of a small tourist
// model across its own bounds, one copy per tourist (the integer property
// "tourists"), squeezing them when they do not fit. The model is the first
// child of the scene resource named by the property "scene" ("no_tourist"
// by default); it becomes the meter's hidden child, drawn only by the meter.
// The meter's own model gives only its bounds.
//
// Main thread only (built with its scene, drawn in the render pass).
class cTouristMeter : public cGameGeometry {
public:
    static constexpr const char* kTypeName = "touristmetr";
    // A script can set any count; more copies than this are not drawn (each
    // copy is a draw call).
    static constexpr int kMaxTourists = 1000;

    cTouristMeter(const std::string& name, cGameObject* parent);
    ~cTouristMeter() override;

    const char* GetTypeName() const override { return kTypeName; }
    // Takes the model from the "scene" resource; without one (no resource,
    // or a scene without a child) the meter draws nothing.
    void OnCreated() override;
    // The base update, then the hidden model's, so its animation runs.
    void Update(float dt) override;
    // The copies, without the depth test.
    bool Render() override;

    cGameObject* GetModel() const { return m_model; }
    int GetTourists() const { return m_tourists; }
    void SetTourists(int tourists) { m_tourists = tourists; }
    // The copies the last Render drew.
    int GetDrawnCopies() const { return m_drawn; }

    static cGameObject* Create(const std::string& name, cGameObject* parent);

private:
    void TakeModel();
    int DrawCopies();

    cGameObject* m_model = nullptr;
    cBoundBox m_modelBox;
    cBoundBox m_meterBox;
    int m_tourists = 0;
    int m_drawn = 0;
    std::string m_scene = "no_tourist";
};
