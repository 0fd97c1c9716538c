/*
 * Supplies the content and the starting state the earning tests rely on. WriteMoreContent turns
 * the text constants into a building config, a mesh file for the ranges and one scene per hotel,
 * income and rating kind. The names tie these together: a kind's name in the config, its scene
 * file and its root element are the same string, and the range scenes refer to the meshes as
 * e.zone0 and e.zone1. The other two functions act on the running level, one putting it back to a
 * known stock, the other running frames until a building has its workers.
 */
#include "tests/game/level/EarningFixture.h"

namespace {

// Many expected numbers in the tests are worked out from this text, so changing a value here
// changes them too. Attributes left out are deliberate input: hotel_button_1 has no max_people or
// income and is read as 1 place at 1 per guest.
const char* const kEarningConfig = R"(<building_config>
  <building name="hotel_button_0" size="2, 2" pad_type="land" income="100" materials="4" worker="2"
            demolish_worker="1" building_time="2" demolish_time="1" upgrade_cost_0="1000" upgrade_cost_1="1500"
            upgrade_cost_2="2000" upgrade_cost_3="3000" max_people="4" income_0="5" income_1="10" income_2="15"
            income_3="20" materials_1="1" materials_2="1" materials_3="1" worker_1="1" worker_2="1" worker_3="1"/>
  <building name="hotel_button_1" size="2, 2" pad_type="land" materials="5" worker="1" building_time="2"
            upgrade_cost_3="3300"/>
  <building name="hotel_button_2" size="2, 2" pad_type="land" worker="1" building_time="2" max_people="6"/>
  <building name="hotel_button_3" size="2, 2" pad_type="land" worker="1" building_time="2" max_people="2000000000"/>
  <building name="income_button_0" size="2, 2" pad_type="land" income="20" materials="3" worker="1"
            building_time="2"/>
  <building name="raiting_button_0" size="1, 1" pad_type="land" worker="1" building_time="1" people="6"/>
  <building name="raiting_button_1" size="1, 1" pad_type="land" worker="1" building_time="1"/>
  <building name="earner" size="1, 1" pad_type="land" income="100"/>
  <building name="hut" size="1, 1" pad_type="land" materials="1" worker="0" building_time="0"/>
  <cell_type_values>
    <cell_type_value cell_type="sunny" value="25"/>
    <cell_type_value cell_type="shade" value="10"/>
    <cell_type_value cell_type="lake" value="15"/>
  </cell_type_values>
</building_config>)";

// Children every earning model shares: the sign of a breakdown, the
// level badges, the income display, the bar's place.
const char* const kCommonChildren = R"(
  <object name="builds"/>
  <object name="parent"><object name="glow"/><object name="repair"/><object name="area"/></object>
  <object name="info"><object name="level_1"/><object name="level_2"/><object name="level_3"/></object>
  <object name="income"/>
  <object name="workers"/>
  <object name="pb"/>)";

// The root element carries the kind's name, and the extra children come after the common ones,
// inside the same root.
std::string Model(const std::string& root, const std::string& extra) {
  return "<" + root + R"(><geometry name="body" model="m.house"/>)" + kCommonChildren + extra + "</" + root + ">";
}

// Range areas around the income building: 100 units each way at level 0,
// 200 from level 1 on.
const char* const kZones = R"(
mesh zone0 xyz,tex1
part house_tile
quad -100 -100 100 100 0 uv 0 0 1 1

mesh zone1 xyz,tex1
part house_tile
quad -200 -200 200 200 0 uv 0 0 1 1
)";

} // namespace

void EarningFixture::WriteMoreContent() {
    gscenefix::cGSceneBuilder builder;
    std::string error;
    // A fatal assertion returns from this function at once, so nothing further is written after a
    // mesh error, and the message says what went wrong.
    ASSERT_TRUE(gscenefix::BuildFromText(kZones, builder, &error)) << error;
    ASSERT_TRUE(builder.WriteFile(m_dir / "data/models/e.gscene", &error)) << error;
    WriteFile("data/building_config.xml", kEarningConfig);
    const std::string hotelChildren = R"(<object name="no_tourist"/><object name="lux"/><object name="sunny"/>)";
    for (const char* hotel : {"hotel_button_0", "hotel_button_1", "hotel_button_2", "hotel_button_3"})
        WriteFile(std::string("data/") + hotel + ".rscene", Model(hotel, hotelChildren));
    std::string ranges = R"(<object name="quantity"/>)";
    // Makes range_0 to range_3, one per level. Level 0 uses the small zone, the other three share
    // the wide one, so a single upgrade is enough to widen the range.
    for (int level = 0; level < 4; ++level)
        ranges += "<object name=\"range_" + std::to_string(level) + "\"><geometry name=\"zone\" model=\"e.zone" +
                  (level == 0 ? "0" : "1") + "\"/></object>";
    WriteFile("data/income_button_0.rscene", Model("income_button_0", ranges));
    for (const char* rating : {"raiting_button_0", "raiting_button_1"})
        WriteFile(std::string("data/") + rating + ".rscene",
                  std::string("<") + rating + R"(><geometry name="body" model="m.house"/></)" + rating + ">");
    WriteFile("data/repair.rscene", R"(<repair><object name="repair"/></repair>)");
    for (const char* bar : {"repairing_bars", "upgrading_bars"})
        WriteFile(std::string("data/") + bar + ".rscene",
                  std::string("<") + bar + R"(><geometry name="fill" model="m.bar"/></)" + bar + ">");
}

void EarningFixture::Restart() {
    // The restart comes first, so the stock set below is what the tests find. The HUD is told the
    // same 2 workers as the profile.
    level->Restart();
    side.profile.m_workers = 2;
    side.profile.m_materials = 10;
    side.hud.SetWorkers(2, 0);
}

int EarningFixture::FramesUntilWorking(cBuilding* building) {
    // Gives up after 30 seconds' worth of frames. Callers check for a result above 0, since -1
    // means the workers did not arrive in time.
    return FramesUntil([&] { return building->GetWorkersArrived() >= building->GetWorkersNeeded(); }, 60 * 30);
}
