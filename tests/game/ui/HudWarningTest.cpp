// The resource display's income warning over a real level: the free beds of
// the player's hotels against the free tourist capacity, and the broken
// buildings, weighed at every frame of the panel.
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "game/level/GameLevel.h"
#include "game/level/HotelBuilding.h"
#include "game/progress/LocationDesc.h"
#include "tests/game/ui/PlayFixture.h"

namespace {

// The panel's catalogue with lodges of six places.
constexpr const char* kLodgeCatalogue = R"(<building_config>
  <building name="hotel_button_0" size="2, 2" pad_type="land" materials="4" worker="2" max_people="6"/>
  <building name="hotel_button_1" size="2, 2" pad_type="land" materials="10" worker="5"/>
  <building name="raiting_button_0" size="1, 1" pad_type="land" materials="2" worker="1"/>
</building_config>)";

class HudWarningTest : public PlayFixture {
protected:
    void WriteMoreData() override { test::WriteFile(m_dir / "data/building_config.xml", kLodgeCatalogue); }
    void SetUp() override {
        PlayFixture::SetUp();
        if (HasFatalFailure())
            return;
        ShowPanel();
        panel->SetColourFromText(1, "1 1 0 0"); // the warning's red
        panel->SetColourFromText(2, "1 0 1 0"); // the calm green
        panel->GetHud().Reset();
        panel->InstallIntoGameSide();
        level = new cGameLevel("location1", cLocationDesc(), manager->GetCamera());
        // The level waits for its start: no tourist sets out for a lodge, so
        // the beds and people stay as each test sets them. The display
        // weighs its warning all the same.
        panel->SetFrozen(true);
        profile->m_materials = 100;
        profile->m_workers = 10;
    }

    cResourceHud& Hud() { return panel->GetHud(); }
    // A lodge of six places in the level, owned by the player or not.
    cHotelBuilding* Lodge(cGameLevel* in, bool owned, int guests = 0, int incoming = 0) {
        auto* lodge = dynamic_cast<cHotelBuilding*>(cHotelBuilding::Create("hotel_button_0", in));
        EXPECT_NE(lodge, nullptr);
        if (!lodge)
            return nullptr;
        EXPECT_EQ(lodge->GetMaxPeople(), 6);
        lodge->SetOwned(owned);
        lodge->SetGuests(guests);
        lodge->SetIncoming(incoming);
        return lodge;
    }
    // Capacity and tourists as the level's buildings and arrivals leave them.
    void SetPeople(int capacity, int tourists) {
        Hud().SetCapacity(capacity);
        Hud().SetTourists(tourists);
    }
    // What the player sees: the state, the income text's colour (red in the
    // second colour, green in the third) and the minus sign.
    void ExpectWarning(bool on) {
        EXPECT_EQ(Hud().IsWarning(), on);
        const float* colour = Obj("income")->GetTransform().GetColour();
        EXPECT_EQ(colour[0], on ? 1.0f : 0.0f) << "the income text's colour";
        EXPECT_EQ(colour[1], on ? 0.0f : 1.0f);
        const std::string minus = Obj("line/minus")->Motion().GetCurrentAnimationName();
        if (on) {
            EXPECT_EQ(minus, "minus_show");
        } else {
            EXPECT_NE(minus, "minus_show");
        }
    }

    cGameLevel* level = nullptr;
};

TEST_F(HudWarningTest, FreeBedsOfTheOwnedBuiltLodgesAgainstFreeCapacityAndBrokenBuildingsWarn) {
    struct sLodge {
        bool owned;
        int guests;
        int incoming;
        bool building = false; // still under construction
        bool broken = false;
    };
    const struct {
        const char* name;
        std::vector<sLodge> lodges;
        int capacity, tourists;
        bool warning;
    } cases[] = {
        {"six free beds, six free places", {{true, 0, 0}}, 10, 4, false},
        {"six free beds, five free places", {{true, 0, 0}}, 9, 4, true},
        {"guests inside and on their way fill beds", {{true, 2, 1}}, 6, 4, true},
        {"one more guest on the way", {{true, 3, 1}}, 6, 4, false},
        {"beds summed over the lodges", {{true, 4, 0}, {true, 3, 0}}, 8, 4, true},
        {"a lodge the player does not own", {{false, 0, 0}, {true, 6, 0}}, 0, 0, false},
        {"a lodge still being built", {{true, 0, 0, true}}, 0, 0, false},
        {"an overfull lodge takes no beds from another", {{true, 9, 0}, {true, 3, 0}}, 2, 0, true},
        {"an owned building broken", {{true, 6, 0, false, true}}, 0, 0, true},
        {"a broken building the player does not own", {{false, 0, 0, false, true}}, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<cHotelBuilding*> lodges;
        for (const sLodge& l : c.lodges) {
            cHotelBuilding* lodge = Lodge(level, l.owned, l.guests, l.incoming);
            ASSERT_NE(lodge, nullptr);
            if (l.building)
                lodge->StartConstruction();
            if (l.broken)
                lodge->Break();
            lodges.push_back(lodge);
        }
        SetPeople(c.capacity, c.tourists);
        Step();
        ExpectWarning(c.warning);
        for (cHotelBuilding* lodge : lodges)
            delete lodge;
        SetPeople(0, 0);
        Step();
        EXPECT_FALSE(Hud().IsWarning()) << "nothing left to warn of";
    }
}

TEST_F(HudWarningTest, TheWarningFollowsCapacityBreakdownsRepairsSalesAndRestarts) {
    cHotelBuilding* lodge = Lodge(level, true);
    SetPeople(8, 4);
    Step();
    ExpectWarning(true);

    Hud().AddTouristCapacity(2); // a rating building or the level's script
    Step();
    ExpectWarning(false);
    EXPECT_EQ(Obj("line/minus")->Motion().GetCurrentAnimationName(), "minus_hide");

    lodge->SetGuests(6);
    Hud().AddTouristCapacity(-6);
    Step();
    ExpectWarning(false);
    lodge->Break();
    ExpectWarning(true);
    lodge->OnProcessComplete(); // the repair's bar has run out
    ExpectWarning(false);

    lodge->SetGuests(0);
    Hud().AddTouristCapacity(4);
    Step();
    ExpectWarning(true);
    lodge->SetOwned(false); // the empty lodge is sold: no income changes
    Step();
    ExpectWarning(false);

    lodge->SetOwned(true);
    Step();
    ExpectWarning(true);
    // The level's restart clears the display; a warning still due comes back.
    Hud().Reset();
    ExpectWarning(false);
    SetPeople(0, 0);
    Step();
    ExpectWarning(true);
}

TEST_F(HudWarningTest, ANewLevelWeighsOnlyItsOwnBuildings) {
    Lodge(level, true);
    Step();
    ExpectWarning(true);
    // While levels change the old one lives on for a while.
    auto* next = new cGameLevel("location1", cLocationDesc(), manager->GetCamera());
    ASSERT_EQ(panel->GetLevel(), next);
    Step();
    ExpectWarning(false);
    Lodge(next, true);
    Step();
    ExpectWarning(true);
    delete next;
    Step();
    SCOPED_TRACE("no level, nothing to weigh");
    ExpectWarning(false);
    delete level;
}

} // namespace
