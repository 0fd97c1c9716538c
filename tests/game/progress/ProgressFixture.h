#pragma once
#include <string>
#include <utility>

#include "engine/core/Stream.h"

#include "engine/core/Config.h"
#include "engine/resources/ResourceManager.h"
#include "framework/profile/ProfileFormat.h"
#include "tests/framework/profile/ProfileBytes.h"
#include "tests/support/FreshProcessTest.h"
#include "tests/support/TestSupport.h"

namespace test {

// Game data made up for the tests: two groups of research items and two
// spec buildings (one with "_" in its name), costs for some levels, spec
// texts, and an awards balance with a count of each kind.
inline const char* const kTestButtons = R"(<upgrade_buttons>
  <group>
    <button name="lift"/>
    <button name="snowcannon" opens_after="2"/>
  </group>
  <group>
    <button name="spa" opens_after="5"/>
  </group>
  <spec name="dop"/>
  <spec name="tower_big"/>
</upgrade_buttons>)";

inline const char* const kTestBuildingConfig = R"(<config>
  <building name="hotel_button_0"/>
  <researches>
    <research building="lift#1" money_time="10"/>
    <research building="lift#2" money_time="20"/>
    <research building="snowcannon#2" money_time="35"/>
    <research building="dop_1" money_time="40"/>
    <research building="dop_4" money_time="99"/>
    <research building="ghost#1" money_time="5"/>
    <research building="route_1" money_time="7"/>
    <research building="tower_big_1" money_time="8"/>
  </researches>
</config>)";

inline const char* const kTestSpecBuildings = R"(<spec_buildings>
  <building name="dop" value="+5000"/>
  <building name="dop" value="+6000"/>
  <building name="tower_big" value="view"/>
</spec_buildings>)";

inline const char* const kTestAwardsBalance = R"(<awards_balance>
  <award type="hotel_button" name="20hut" count="20" bubble_arrow_up="1"/>
  <award type="income_button_0" name="15cafe" count="3"/>
  <award type="raiting_button" name="4school" count="2" bubble_arrow_up="TRUE"/>
  <award type="workshop" name="no_such_award" count="1"/>
  <award type="saved_tourists" name="60saved" count="3"/>
</awards_balance>)";

// The progress block of a new player over the test data, saved right after
// activation: nothing played, every research locked but the spec buildings
// and what opens at location 0.
inline std::string NewPlayerBlock(bool male, uint32_t logo) {
    return Bytes()
        .F32(0).F32(0).U32(0).U32(0)
        .U32(0).U32(0).Flag(false).U32(0).F32(0)
        .Flag(male).U32(logo)
        .U32(0).U32(0).U32(0).U32(0).U32(0).U32(0)
        .U32(0).U32(0)
        .U32(5)
        .Narrow("dop").U32(0)
        .Narrow("lift").U32(0)
        .Narrow("snowcannon").U32(0xFFFFFFFF)
        .Narrow("spa").U32(0xFFFFFFFF)
        .Narrow("tower_big").U32(0)
        .U32(0).U32(0).U32(0).U32(0)
        .str();
}

// A profile whose own data is whatever bytes it is given: writes the file a
// damaged progress block would leave, inside an intact checksummed record.
class RawProgressProfile : public cProfile {
public:
    explicit RawProgressProfile(std::string bytes) : m_bytes(std::move(bytes)) {}
    bool Write(cStream& stream) override {
        return stream.Write(m_bytes.data(), static_cast<uint32_t>(m_bytes.size())) == m_bytes.size();
    }
    bool Read(cStream&, int32_t) override { return true; }

private:
    std::string m_bytes;
};

// A test with a profile folder and a folder of game data of its own, as a
// fresh process has them; Open() adds the data folder to the resource
// manager once the files are written.
class ProgressTest : public FreshProcessTest {
protected:
    void SetUp() override {
        FreshProcessTest::SetUp();
        MakeDirs(DataFolder());
        cConfig::Instance()->SetString(cConfig::kEngineDirectory, dir.Path());
    }

    std::string DataFolder() const { return dir / "gamedata"; }
    void WriteData(const std::string& name, const std::string& xml) const {
        WriteFile(DataFolder() + "/" + name + ".xml", xml);
    }
    void WriteTestData() const {
        WriteData("upgrade_buttons", kTestButtons);
        WriteData("building_config", kTestBuildingConfig);
        WriteData("spec_buildings", kTestSpecBuildings);
        WriteData("awards_balance", kTestAwardsBalance);
    }
    void Open() const { ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile(DataFolder())); }
    void OpenTestData() const {
        WriteTestData();
        Open();
    }
    std::string ProfilePath(const std::u16string& name) const { return GetProfileFilePath(name, false); }

    TempDir dir;
};

} // namespace test
