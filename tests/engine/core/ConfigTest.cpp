#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Config.h"

namespace {

class ConfigTest : public testing::Test {
protected:
    void SetUp() override { SingletoneBase::DestroyAll(); }
    void TearDown() override { SingletoneBase::DestroyAll(); }
};

} // namespace

TEST_F(ConfigTest, StartsWithTheDefaultsAndOnlyLowQualitySaved) {
    cConfig* config = cConfig::Instance();
    struct Case {
        const char* key;
        const char* text;
    } defaults[] = {
        {"music_volume", "0.7"}, {"sound_volume", "0.7"}, {"application_name", ""},
        {"application_version", ""}, {"log", "true"}, {"low_quality", "false"},
    };
    for (const Case& c : defaults) {
        std::string out = "unset";
        EXPECT_TRUE(config->GetString(c.key, out)) << c.key;
        EXPECT_EQ(out, c.text) << c.key;
    }
    EXPECT_FALSE(config->HasValue("video.width"));
    EXPECT_EQ(config->GetSavedKeys(), std::vector<std::string>{"low_quality"});
}

TEST_F(ConfigTest, TypedAccessGoesThroughTheTextForms) {
    cConfig* config = cConfig::Instance();
    EXPECT_FLOAT_EQ(config->GetFloat("music_volume"), 0.7f);
    EXPECT_FALSE(config->GetBool("low_quality", true));
    EXPECT_TRUE(config->GetBool("log"));
    // Keys without a value answer the caller's fallback.
    EXPECT_EQ(config->GetInt("video.width", 1024), 1024);
    EXPECT_TRUE(config->GetBool("system_cursor", true));
    EXPECT_EQ(config->GetString("app_link", "none"), "none");

    config->SetInt("video.height", 600);
    config->SetFloat("sound_volume", 0.25f);
    config->SetBool("video.window", true);
    EXPECT_EQ(config->GetString("video.height"), "600");
    EXPECT_EQ(config->GetString("sound_volume"), "0.250000");
    EXPECT_EQ(config->GetString("video.window"), "true");
    EXPECT_EQ(config->GetInt("video.height"), 600);
    config->SetString("video.window", "1");
    EXPECT_TRUE(config->GetBool("video.window"));
}

TEST_F(ConfigTest, SavedKeysKeepFirstRegistrationOrderWithoutDuplicates) {
    cConfig* config = cConfig::Instance();
    for (const char* key : {"music_volume", "sound_volume", "system_cursor", "hardware_cursor", "system_cursor",
                            "low_quality"})
        config->RegisterSavedKey(key);
    EXPECT_EQ(config->GetSavedKeys(), (std::vector<std::string>{"low_quality", "music_volume", "sound_volume",
                                                                 "system_cursor", "hardware_cursor"}));
    EXPECT_TRUE(config->IsSavedKey("hardware_cursor"));
    EXPECT_FALSE(config->IsSavedKey("video.width"));
}

TEST_F(ConfigTest, BindingHandsAnExistingValueToTheMemberAndWritesReachIt) {
    cConfig* config = cConfig::Instance();
    config->SetString("video.width", "800");
    int width = 1024;
    int height = 768;
    bool cursor = true;
    config->BindInt("video.width", &width);
    config->BindInt("video.height", &height);  // nothing set: the member's default stands
    config->BindBool("system_cursor", &cursor, true);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 768);
    EXPECT_EQ(config->GetString("video.height"), "768");
    EXPECT_TRUE(cursor);
    EXPECT_TRUE(config->IsSavedKey("system_cursor"));
    EXPECT_FALSE(config->IsSavedKey("video.width"));

    config->SetString("system_cursor", "false");
    EXPECT_FALSE(cursor);
    config->SetInt("video.width", 1280);
    EXPECT_EQ(width, 1280);

    // Once unbound the member may go; the key keeps its last text.
    config->Unbind("video.width");
    config->SetInt("video.width", 640);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(config->GetInt("video.width"), 640);
}

TEST_F(ConfigTest, FloatAndStringBindersFollowTheirKeys) {
    cConfig* config = cConfig::Instance();
    float music = 0.0f;
    std::string name;
    config->BindFloat("music_volume", &music, true);
    config->SetString("application_name", "Resort");
    config->BindString("application_name", &name);
    EXPECT_FLOAT_EQ(music, 0.7f);
    EXPECT_EQ(name, "Resort");
    music = 0.3f;
    EXPECT_EQ(config->GetString("music_volume"), "0.300000");
}
