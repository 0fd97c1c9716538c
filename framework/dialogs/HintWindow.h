#pragma once
#include <string>

#include "engine/math/BoundBox.h"
#include "engine/math/Vector3.h"
#include "engine/scene/GameForm.h"

// The base of every hint window: a form that measures itself by an object
// named "bbox" in its scene and places itself beside a target, flipping to
// the target's other side when it would leave the screen vertically and
// then clamping itself into the screen rectangle.
//
// Placement kinds: kind / 16 picks the x side (0 centred on the target's
// origin, 1 the minimum-x side, 2 the maximum-x side), kind % 16 the y side
// (0 centred, 1 the maximum-y side, 2 the minimum-y side); the window then
// clears the target's anchor box. Kind 0 leaves the window where it is.
//
// Main thread only.
class cHintWindow : public cGameForm {
public:
    static constexpr int kDefaultPlacement = 33;
    static constexpr const char* kBoxName = "bbox";

    // The bounds start as the graphics device's virtual screen.
    cHintWindow(const std::string& name, cGameObject* parent);
    ~cHintWindow() override;

    // Builds the window's tree from the scene's root node (then OnCreated
    // measures it). False (logged) when the scene is missing.
    bool BuildFromScene(const std::string& sceneName);

    // Loads the materials and measures the window: the world box of the
    // first child's direct child "bbox" (hidden from then on), else of the
    // first child, relative to the window's origin. Without children the
    // box stays empty.
    void OnCreated() override;
    // Hint windows close at once (FadeOut).
    void Close() override;

    // Places the window beside the target, then shows it.
    virtual void ShowNextTo(cGameObject* target);
    // Closes the form; subclasses that reset their own state on Close call
    // it after that.
    virtual void FadeOut();
    // The form's close, past any subclass's Close.
    void CloseNow();

    // The point of a placement kind relative to the target's position.
    cVector3 AnchorPoint(int kind) const;
    // Where the window goes for the target (world position, offset
    // included, inside the bounds); the placement's whole computation
    // without moving anything.
    cVector3 PlaceFor(const cVector3& targetPosition, const cBoundBox& targetBox) const;

    void SetAnchorRect(const cBoundBox& box) { m_anchor = box; }
    // Each value of 0 or more replaces its bound; a negative one keeps it.
    void SetBounds(float left, float top, float right, float bottom);
    void SetPlacement(int kind) { m_placement = kind; }
    void SetFixedPosition(float x, float y) {
        m_fixedX = x;
        m_fixedY = y;
    }
    void SetOffset(const cVector3& offset) { m_offset = offset; }
    void SetFlip(bool on) { m_flip = on; }
    // Off (false), the window also keeps clear of the target's own box: it
    // moves aside, and after the screen clamp to the first side of the
    // target where it fits whole.
    void SetSkipOverlapTest(bool skip) { m_skipOverlapTest = skip; }

    int GetPlacement() const { return m_placement; }
    const cBoundBox& GetBox() const { return m_box; }
    const cBoundBox& GetAnchor() const { return m_anchor; }
    const cBoundBox& GetBounds() const { return m_bounds; }

private:
    bool OverflowsVertically(const cVector3& p) const;
    bool OverflowsLeft(const cVector3& p) const { return m_bounds.min.x > p.x + m_box.min.x; }
    void Clamp(cVector3& p) const;
    // Moves a window that covers its target to a side of it where it fits.
    void MoveOffTarget(cVector3& p, const cVector3& asked, const cBoundBox& targetBox) const;

    int m_placement = kDefaultPlacement;
    cBoundBox m_box;
    cBoundBox m_anchor{cVector3(0, 0, 0), cVector3(0, 0, 0)};
    cBoundBox m_bounds;
    float m_fixedX = -1.0f;
    float m_fixedY = -1.0f;
    cVector3 m_offset{0, 0, 0};
    bool m_flip = true;
    bool m_skipOverlapTest = true;
};
