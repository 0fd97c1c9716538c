#pragma once
#include <cstdint>
#include <functional>
#include <vector>

class cBuilding;
class cGameObject;
class cWorkerCar;

// The workers' cars of the resource display: one car per worker, made
// hidden under the display's object. Buildings that wait for workers ask
// it every frame to send cars; it sends them only when enough free cars can
// reach the site, 0.25 s apart, each counting one busy worker, and recalls
// them when the building's process ends.
//
// The busy workers are the current profile's (the pool's own count when no
// profile is installed). Cars are held by script handle: the scene may
// delete them with their parent (a shrink rebuilds the whole pool).
//
// Threads: main thread only.
class cWorkerPool {
public:
    static constexpr float kDepartureGap = 0.25f;
    // One car is a scene object: a level file or script asking for more
    // workers than this gets this many cars.
    static constexpr int kMaxCars = 200;

    // Cars go under owner (held by handle; none are made once it is gone).
    explicit cWorkerPool(cGameObject* owner);
    ~cWorkerPool();
    cWorkerPool(const cWorkerPool&) = delete;
    cWorkerPool& operator=(const cWorkerPool&) = delete;

    // Grows the pool to total hidden cars (at most kMaxCars, logged); a
    // smaller total first recalls every car out on a job (freeing its
    // worker), then rebuilds the pool.
    void SetWorkers(int total);
    // Sends count free cars that can reach the building (a visible car needs
    // a road route from its cell; a parked one none). False, sending
    // nothing, while a car is bound for it already, while fewer such cars
    // exist, or while its site is known to be unreachable on an unchanged grid.
    bool DispatchWorkers(int count, cBuilding* building);
    // Every car bound for the building returns and frees its worker.
    void RecallWorker(cBuilding* building);
    // A car found no route to the building: its cars are recalled, and the
    // site is not tried again until the grid changes.
    void OnNoRoute(cBuilding* building);
    // Deletes every car.
    void ClearCars();

    size_t GetCarCount() const { return m_cars.size(); }
    // Null when the scene deleted it.
    cWorkerCar* GetCar(size_t i) const;
    int GetBusyWorkers() const;
    // The display refreshes its free/total text after busy workers change.
    void SetOnChanged(std::function<void()> onChanged) { m_onChanged = std::move(onChanged); }

private:
    struct sUnreachable {
        int32_t building;
        const void* grid;
        uint32_t changes;
    };

    int32_t& Busy();
    void Changed();
    bool IsKnownUnreachable(const cBuilding* building) const;

    int32_t m_owner = 0;
    std::vector<int32_t> m_cars;
    std::vector<sUnreachable> m_unreachable;
    int32_t m_ownBusy = 0;
    std::function<void()> m_onChanged;
};
