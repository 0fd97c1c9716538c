#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/BoundBox.h"
#include "engine/scene/GameGeometry.h"
#include "game/level/MapCell.h"

struct BuildingKind;
class cSceneResource;

// Everything that stands on the level grid with a footprint: the base of
// the buildings. It owns the progress bar that times every building
// process: a child "progress" built from a bar scene whose clip and motion
// "build" are the process's clock; when they have ended, OnProcessComplete
// runs once.
//
// The footprint comes from the kind's size, or from the model's box in
// whole cells when the kind gives none; either way the object's local box
// is stretched to whole cells around the model's origin. The model's box is
// the object's own model's, or, as a kind's scene keeps its models in the
// root's children, that of the children visible once it is built.
//
// Threads: main thread only.
class cMapObject : public cGameGeometry {
public:
    // Named after its kind, under its owner (the level). Until OnCreated the
    // footprint is the kind's size (0 x 0 without a kind or a size).
    cMapObject(const std::string& name, cGameObject* owner);
    ~cMapObject() override;

    void OnCreated() override;
    void Update(float dt) override;

    // Called once when an armed bar's animation has ended.
    virtual void OnProcessComplete() {}
    // Deletes the bar now (it goes at its parent's next update); its
    // process does not complete.
    virtual void ReleaseProgressBar();

    // Replaces any bar by one built from the scene, filling in exactly
    // duration seconds once restarted; not started yet.
    void StartProgressBar(const cSceneResource* barScene, float duration);
    // Plays the bar from the start and watches for its end.
    void RestartProgressBar();
    // The bar while a process runs, else null.
    cGameObject* GetProgressBar() const;

    // Stretches the box to whole cells around its origin and answers the
    // counts (0 x 0 while no grid has set a cell size).
    static void SnapToCells(cBoundBox& box, int& cellsWide, int& cellsHigh);
    // This footprint area (world position, shrunk by 2 units a side) meets
    // the box of a direct child of object in x and y; touching counts.
    bool OverlapsChildren(cGameObject* object);
    // The same test in two halves, for callers that test many objects
    // against one range: this footprint area in the world, and the areas of
    // a range's direct children.
    cBoundBox GetWorldArea() const;
    static void CollectChildAreas(const cGameObject* object, std::vector<cBoundBox>& out);

    // World size of one grid cell, set by the map grid when a level's grid
    // is built; 0 x 0 before any grid exists.
    static void SetCellSize(float width, float height);
    static float GetCellWidth();
    static float GetCellHeight();

    // The catalogue's record of the object's name; null when none. Never
    // read from a destructor: the catalogue dies before the scene does.
    const BuildingKind* GetKind() const { return m_kind; }
    const CellRect& GetFootprint() const { return m_footprint; }
    void SetFootprint(const CellRect& cells) { m_footprint = cells; }
    int GetCellsWide() const { return m_footprint.Width(); }
    int GetCellsHigh() const { return m_footprint.Height(); }
    void SetFootprintSize(int cellsWide, int cellsHigh) { m_footprint = {0, 0, cellsWide, cellsHigh}; }
    const cBoundBox& GetFootprintBox() const { return m_footprintBox; }
    bool IsBarPaused() const { return m_barPaused; }

protected:
    const BuildingKind* m_kind = nullptr;

private:
    static void ResizeToCells(cBoundBox& box, int cellsWide, int cellsHigh);
    void ApplyBusy();

    CellRect m_footprint;
    cBoundBox m_footprintBox;
    // The bar's script handle: the scene owns the bar and may delete it.
    int32_t m_bar = 0;
    bool m_barPaused = false;
    bool m_barArmed = false;
    bool m_barInstant = false;
};
