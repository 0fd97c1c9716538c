#pragma once
// The process fixture's level stub with the earning kinds: hotels (one with
// every attribute, one with none, one of 6 places, one promising two
// billion), an income building whose ranges grow by level, two rating
// buildings, a plain earner, three cell types, and bar scenes for repairs
// and upgrades. Hotels stand above the road of row 2, whose work cell at
// its left end is where tourists set out.
#include <string>
#include <vector>

#include "game/level/HotelBuilding.h"
#include "game/level/IncomeBuilding.h"
#include "game/level/RatingBuilding.h"
#include "game/level/TouristWaitBuilding.h"
#include "tests/game/level/ProcessFixture.h"

class EarningFixture : public ProcessFixture {
protected:
    void WriteMoreContent() override;

    template <class T>
    T* StandAs(const std::string& kind, int column, int row) {
        return dynamic_cast<T*>(Stand(kind, column, row));
    }
    cHotelBuilding* Hotel(const std::string& kind, int column, int guests = 0) {
        cHotelBuilding* hotel = StandAs<cHotelBuilding>(kind, column, 0);
        if (hotel && guests != 0)
            hotel->SetGuests(guests);
        return hotel;
    }
    cTouristWaitBuilding* Arrivals() { return cTouristWaitBuilding::ForLevel(level); }
    // Restarts the stub level (the research bonuses apply, the opening
    // begins with the panel frozen), then gives the stock back.
    void Restart();
    // Frames until the building's workers have all arrived; the count or -1.
    int FramesUntilWorking(cBuilding* building);
};
