#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class cBuilding;

// What the resource display needs of one worker's car. Destroying the
// handle takes the car off the map (the car's scene object is marked for
// deletion, never deleted inside a scene update).
class iWorkerCar {
public:
    virtual ~iWorkerCar() = default;
    // The building the car is bound for; null when none. Only compared, never
    // followed.
    virtual cBuilding* GetTarget() const = 0;
    // True while the car is not out on a job.
    virtual bool IsFree() const = 0;
    // A car stands on the map while visible; a hidden one waits in the depot.
    virtual bool IsVisible() const = 0;
    // The car becomes visible, not free and bound for the building; it
    // leaves after the delay (seconds).
    virtual void SendTo(cBuilding* building, float delay) = 0;
    virtual void Return() = 0;
};

// The level's side of the fleet: it makes the cars and knows the roads.
class iWorkerYard {
public:
    virtual ~iWorkerYard() = default;
    // A new hidden car named "worker"; null when none can be made.
    virtual std::unique_ptr<iWorkerCar> CreateCar() = 0;
    // Whether a road route joins the cell the car stands on and the
    // building's footprint.
    virtual bool HasRoute(const iWorkerCar& car, cBuilding* building) = 0;
};

// The workers' cars, one per worker: sized by the worker total, sent to
// building sites and called home.
//
// The pool is capped (kMaxCars, logged): the total comes from level files
// and scripts, and one scene object per worker of any number they name
// would be unbounded. A smaller total never takes away a car out on a job:
// the job's worker stays counted as busy until the car comes back, so idle
// cars in the depot go first and busy ones when they return (Trim).
//
// Main thread only.
class cWorkerFleet {
public:
    static constexpr int kMaxCars = 500;

    explicit cWorkerFleet(iWorkerYard* yard = nullptr) : m_yard(yard) {}
    ~cWorkerFleet();
    cWorkerFleet(const cWorkerFleet&) = delete;
    cWorkerFleet& operator=(const cWorkerFleet&) = delete;

    // Changing the yard replaces every car (the old ones belonged to the old
    // level) with as many of the new yard's.
    void SetYard(iWorkerYard* yard);
    iWorkerYard* GetYard() const { return m_yard; }

    // Grows the pool to the total (at most kMaxCars) with hidden cars, or
    // shrinks it: free cars in the depot go at once, the rest as they come
    // back. A negative total counts as 0.
    void Resize(int total);
    // Takes away the cars above the wanted size that have come back; the
    // display calls it every frame.
    void Trim();
    // Every car goes, whatever it is doing.
    void Clear();

    // Sends count cars to the building, 0.25 s apart, and adds count to
    // busy. False, with nothing sent, when a car is already bound for the
    // building, when count is negative or the building null, or when fewer than count free cars
    // can reach it (a parked car needs no route; one standing on the map
    // needs a road route).
    bool Dispatch(int count, cBuilding* building, int32_t& busy);
    // Every car bound for the building goes home and busy drops by one per
    // car (never below 0). The number of cars called back.
    int Recall(cBuilding* building, int32_t& busy);

    size_t GetCarCount() const { return m_cars.size(); }
    int GetWantedSize() const { return m_wanted; }
    iWorkerCar* GetCar(size_t i) const { return m_cars[i].get(); }

private:
    iWorkerYard* m_yard = nullptr;
    std::vector<std::unique_ptr<iWorkerCar>> m_cars;
    std::vector<iWorkerCar*> m_candidates;
    int m_wanted = 0;
    bool m_capLogged = false;
};
