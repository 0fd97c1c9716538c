/*
 * Checks the settings store in memory and then through its file on disk. Values have text forms
 * under string keys; typed access converts, and a bound key shares its value with a variable of
 * its owner. The file tests act out runs of the program: FreshProcess drops the singletons,
 * StartRun sets the short name and loads, Owners binds the saved keys, Save writes, and ReadItems
 * parses the result without asking cConfig. Order matters: the short name comes before Load, since
 * it names the profile folder, and Load comes before Save.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Config.h"
#include "engine/core/FileStream.h"
#include "engine/core/Log.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "engine/core/XmlDocument.h"
#include "tests/support/FreshProcessTest.h"

namespace {

using ConfigTest = test::FreshProcessTest;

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
    // Floats are written with six decimals, so 0.25 becomes 0.250000.
    EXPECT_EQ(config->GetString("sound_volume"), "0.250000");
    EXPECT_EQ(config->GetString("video.window"), "true");
    EXPECT_EQ(config->GetInt("video.height"), 600);
    // Both true and 1 read as true; SetBool writes the word.
    config->SetString("video.window", "1");
    EXPECT_TRUE(config->GetBool("video.window"));
}

TEST_F(ConfigTest, SavedKeysKeepFirstRegistrationOrderWithoutDuplicates) {
    cConfig* config = cConfig::Instance();
    for (const char* key : {"music_volume", "sound_volume", "system_cursor", "hardware_cursor", "system_cursor",
                            "low_quality"})
        config->RegisterSavedKey(key);
    // low_quality leads although the loop names it last, since a new config has it registered
    // already. The second system_cursor neither adds an entry nor moves the first.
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
    // Binding works in two directions: a key with a value writes it to the variable (width goes
    // from 1024 to 800), and a key without one takes the variable's (height gives the text 768). A
    // third argument of true also registers the key as saved.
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
    // No setter is called: the text is made from the variable when the key is asked for, so an
    // owner may simply assign to a bound variable.
    music = 0.3f;
    EXPECT_EQ(config->GetString("music_volume"), "0.300000");
}

// The settings file on disk: load, save and the next run.
namespace {

// Names both the profile folder and the settings file in it.
const char* const kShort = "CfgTest";

struct Item {
    std::string element;
    std::string id;
    std::string value;
    bool operator==(const Item&) const = default;
};

// Lets GoogleTest print the items readably when two lists differ.
std::ostream& operator<<(std::ostream& os, const Item& item) {
    return os << item.element << "(" << item.id << "=" << item.value << ")";
}

// Built here by hand and not asked of cConfig, so the tests can compare it with the folder cConfig
// chooses.
std::string ProfileFolder() { return test::XdgDataHome() + "/Marrowby games/" + kShort; }
std::string SettingsPath() { return ProfileFolder() + "/" + kShort + ".xml"; }

// The items of a settings file as the XML reader sees them; fails the test
// when the file is not a "config" root holding one "config" element.
std::vector<Item> ReadItems(const std::string& path) {
    std::vector<Item> items;
    cFileStream file(path);
    cXmlDocument document;
    EXPECT_TRUE(file.IsOpen()) << path;
    EXPECT_TRUE(document.Load(file)) << path;
    EXPECT_EQ(document.GetRoot().m_name, "config");
    EXPECT_EQ(document.GetRoot().GetChildCount(), 1);
    const cXmlNode* inner = document.GetRoot().FindChild("config");
    EXPECT_NE(inner, nullptr);
    // EXPECT_NE records a failure but goes on, and the ASSERT forms cannot be used in a function
    // that returns a value, so null has to be handled here.
    if (!inner)
        return items;
    for (const cXmlNode* n = inner->GetFirstChild(); n; n = n->GetNext()) {
        EXPECT_EQ(n->GetAttributeCount(), 2) << n->m_name;
        Item item{n->m_name, "", ""};
        // A missing attribute yields the marker given last, which can be told from an attribute
        // that is present but empty.
        GetXmlAttribute(item.id, n, "id", "<none>");
        GetXmlAttribute(item.value, n, "value", "<none>");
        items.push_back(item);
    }
    return items;
}

class ConfigFileTest : public testing::Test {
protected:
    void SetUp() override {
        FreshProcess();
        // Files left by a run that broke off would be loaded as settings, so the folder is cleared
        // here as well as in TearDown.
        std::filesystem::remove_all(ProfileFolder());
    }
    void TearDown() override {
        // Takes the listener off before the singletons go, so that nothing logged during their
        // destruction is passed on.
        cLog::Instance()->SetListener(cDelegatePtr());
        SingletoneBase::DestroyAll();
        std::filesystem::remove_all(ProfileFolder());
    }

    // No singletons yet, and the log's lines collected.
    void FreshProcess() {
        // Destroying comes first: the log is a singleton too, and a listener set on the old one
        // would be lost with it.
        SingletoneBase::DestroyAll();
        m_log.Listen();
    }

    // A new run of the program up to the point where its settings are loaded.
    cConfig* StartRun() {
        FreshProcess();
        cConfig* config = cConfig::Instance();
        // Load works out the profile folder from the short name, so this must precede it. The
        // returned pointer is good until the next FreshProcess.
        config->SetString("short_name", kShort);
        EXPECT_TRUE(config->Load());
        return config;
    }

    test::LogCapture m_log;
};

// What the owners of the saved keys do when they start: the sound manager
// binds the volumes, the loader and the cursor manager the cursor switches.
struct Owners {
    // When the object is made after Load, the binds in the constructor put the loaded values in
    // place of these defaults. The config is given the addresses of these members, so the object
    // has to stay where it is while the keys are in use.
    float music = 0.7f;
    float sound = 0.7f;
    bool systemCursor = false;
    bool hardwareCursor = false;
    explicit Owners(cConfig* config) {
        config->BindFloat("music_volume", &music, true);
        config->BindFloat("sound_volume", &sound, true);
        // Registered early and bound last: the place in the file follows the first registration,
        // so system_cursor is saved ahead of hardware_cursor although its bind comes later.
        config->RegisterSavedKey("system_cursor");
        config->BindBool("hardware_cursor", &hardwareCursor, true);
        config->BindBool("system_cursor", &systemCursor, true);
    }
};

} // namespace

TEST_F(ConfigFileTest, SaveRightAfterStartWritesOnlyLowQuality) {
    cConfig* config = StartRun();
    EXPECT_EQ(config->GetProfileFolder(), ProfileFolder());
    EXPECT_EQ(config->GetSettingsPath(), SettingsPath());
    EXPECT_EQ(config->GetString("log_directory"), ProfileFolder());
    EXPECT_EQ(config->GetString("engine_directory"), ProfileFolder());
    EXPECT_FALSE(test::FileExists(SettingsPath()));

    ASSERT_TRUE(config->Save());
    EXPECT_EQ(ReadItems(SettingsPath()), (std::vector<Item>{{"item", "low_quality", "false"}}));
    // Compares the raw bytes as well, since the item list does not show the declaration, the tabs
    // or that no line break follows the root element.
    EXPECT_EQ(test::ReadFile(SettingsPath()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<config>\n"
              "\t<config>\n"
              "\t\t<item id=\"low_quality\" value=\"false\"/>\n"
              "\t</config>\n"
              "</config>");
    // Nothing but the settings file is left in the folder (no temporary file).
    EXPECT_EQ(test::ListDir(ProfileFolder()), std::vector<std::string>{std::string(kShort) + ".xml"});
}

TEST_F(ConfigFileTest, RunAsAUserWould) {
    {
        cConfig* config = StartRun();
        Owners owners(config);
        int width = 1024;
        config->BindInt("video.width", &width); // bound, never saved
        config->SetString("app_link", "http://example.com"); // set, never registered
        ASSERT_TRUE(config->Save());
        // Cuts the tie to width before the variable's scope ends.
        config->Unbind("video.width");
    }
    const std::vector<Item> firstRun = {
        {"item", "low_quality", "false"},       {"item", "music_volume", "0.700000"},
        {"item", "sound_volume", "0.700000"},   {"item", "system_cursor", "false"},
        {"item", "hardware_cursor", "false"},
    };
    EXPECT_EQ(ReadItems(SettingsPath()), firstRun);

    // The player edits the file between runs.
    std::string text = test::ReadFile(SettingsPath());
    // The text to replace takes in the id, because sound_volume has the same value.
    const std::string from = "id=\"music_volume\" value=\"0.700000\"";
    ASSERT_NE(text.find(from), std::string::npos);
    text.replace(text.find(from), from.size(), "id=\"music_volume\" value=\"0.25\"");
    test::WriteFile(SettingsPath(), text);

    {
        cConfig* config = StartRun();
        Owners owners(config);
        EXPECT_FLOAT_EQ(owners.music, 0.25f);
        EXPECT_FLOAT_EQ(owners.sound, 0.7f);
        ASSERT_TRUE(config->Save());
    }
    {
        cConfig* config = StartRun();
        Owners owners(config);
        EXPECT_FLOAT_EQ(owners.music, 0.25f);
    }
    std::vector<Item> edited = firstRun;
    // The edited 0.25 comes back with six decimals, since a bound float is turned into text again.
    edited[1].value = "0.250000";
    EXPECT_EQ(ReadItems(SettingsPath()), edited);
}

TEST_F(ConfigFileTest, OnlySettingsAreTakenFromTheFile) {
    test::MakeDirs(ProfileFolder());
    // The items try one rule after another: low_quality given twice, a key nobody registered,
    // folders and names the program sets itself, video numbers that are not usable (0, -768, 15,
    // 1e9) or too big for an int (99999999999), an item without an id, and one with another
    // element name.
    test::WriteFile(SettingsPath(),
                    "<config><config>"
                    "<item id=\"music_volume\" value=\"0.3\"/>"
                    "<item id=\"sound_volume\"/>"
                    "<item id=\"low_quality\" value=\"true\"/>"
                    "<item id=\"low_quality\" value=\"1\"/>"
                    "<item id=\"unknown_key\" value=\"x\"/>"
                    "<item id=\"tutorial_seen\" value=\"yes\"/>"
                    "<item id=\"log_directory\" value=\"/tmp/elsewhere\"/>"
                    "<item id=\"engine_directory\" value=\"/tmp/elsewhere\"/>"
                    "<item id=\"short_name\" value=\"Other\"/>"
                    "<item id=\"application_name\" value=\"Other\"/>"
                    "<item id=\"video.width\" value=\"0\"/>"
                    "<item id=\"video.height\" value=\"-768\"/>"
                    "<item id=\"video.bpp\" value=\"15\"/>"
                    "<item id=\"video.syncinterval\" value=\"1e9\"/>"
                    "<item id=\"video.x\" value=\"12\"/>"
                    "<item id=\"video.y\" value=\"99999999999\"/>"
                    "<item id=\"video.window\" value=\"true\"/>"
                    "<item id=\"hardware_cursor\" value=\"true\"/>"
                    "<item value=\"no id\"/>"
                    "<entry id=\"system_cursor\" value=\"1\"/>"
                    "</config></config>");
    FreshProcess();
    cConfig* config = cConfig::Instance();
    config->SetString("short_name", kShort);
    config->RegisterSavedKey("tutorial_seen"); // registered before Load: taken
    ASSERT_TRUE(config->Load());

    struct Case {
        const char* key;
        const char* expected; // null: the key has no value
    } cases[] = {
        {"music_volume", "0.3"},
        {"sound_volume", ""},  // an item without "value" gives the empty text
        {"low_quality", "1"},  // the later of two items wins
        {"unknown_key", nullptr},
        {"tutorial_seen", "yes"},
        {"short_name", kShort},
        {"application_name", ""},
        {"video.width", nullptr},
        {"video.height", nullptr},
        {"video.bpp", nullptr},
        {"video.syncinterval", nullptr},
        {"video.x", "12"},
        {"video.y", nullptr},
        {"video.window", "true"},
        {"hardware_cursor", "true"},
        {"system_cursor", "1"},  // any element name inside the inner "config"
        {"", nullptr},
    };
    for (const Case& c : cases) {
        // GetString does not touch out for a key without a value, so this marker survives where
        // expected is null. That tells such a key from sound_volume, which has a value that is
        // empty.
        std::string out = "<no value>";
        config->GetString(c.key, out);
        EXPECT_EQ(out, c.expected ? c.expected : "<no value>") << c.key;
    }
    // The file names another folder for both keys; the one Load chose must stay, or a settings
    // file could move where the log goes.
    EXPECT_EQ(config->GetString("log_directory"), ProfileFolder());
    EXPECT_EQ(config->GetString("engine_directory"), ProfileFolder());
    EXPECT_TRUE(m_log.Contains("Warning: Settings: \"video.width\" = \"0\" is not usable"));

    // The renderer binds later: the refused values leave its defaults, the
    // accepted ones reach it.
    int width = 1024, height = 768, bpp = 32, x = 0;
    bool window = false;
    config->BindInt("video.width", &width);
    config->BindInt("video.height", &height);
    config->BindInt("video.bpp", &bpp);
    config->BindInt("video.x", &x);
    config->BindBool("video.window", &window);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    EXPECT_EQ(bpp, 32);
    EXPECT_EQ(x, 12);
    EXPECT_TRUE(window);

    // Unknown keys are not written back; bound video keys are not saved.
    ASSERT_TRUE(config->Save());
    // music_volume, hardware_cursor and others were read but have not been registered in this run,
    // so they are not saved. low_quality keeps the text 1, since no bound variable rewrites it as
    // true.
    EXPECT_EQ(ReadItems(SettingsPath()),
              (std::vector<Item>{{"item", "low_quality", "1"}, {"item", "tutorial_seen", "yes"}}));
    for (const char* key : {"video.width", "video.x", "video.window", "video.bpp"})
        config->Unbind(key);
}

TEST_F(ConfigFileTest, SaneVideoValuesAreTaken) {
    test::MakeDirs(ProfileFolder());
    test::WriteFile(SettingsPath(),
                    "<config><config>"
                    "<item id=\"video.width\" value=\"800\"/>"
                    "<item id=\"video.height\" value=\" 600 \"/>"
                    "<item id=\"video.bpp\" value=\"16\"/>"
                    "<item id=\"video.syncinterval\" value=\"1\"/>"
                    "<item id=\"video.x\" value=\"-40\"/>"
                    "</config></config>");
    // Blanks around 600 are accepted, and a position may be negative although a height may not.
    cConfig* config = StartRun();
    EXPECT_EQ(config->GetInt("video.width"), 800);
    EXPECT_EQ(config->GetInt("video.height"), 600);
    EXPECT_EQ(config->GetInt("video.bpp"), 16);
    EXPECT_EQ(config->GetInt("video.syncinterval"), 1);
    EXPECT_EQ(config->GetInt("video.x"), -40);
}

TEST_F(ConfigFileTest, DamagedFileIsLeftAloneAtLoadAndKeptAsideAtSave) {
    // Several of these hold a readable music_volume item ahead of the damage. The volume must stay
    // 0.7 all the same: a settings file is taken whole or not at all.
    const std::string damaged[] = {
        "",
        "this is not xml",
        "<config><config><item id=\"music_volume\" value=\"0.1\"/></other></config>",
        std::string("\x00\xff\x10<\x01", 5),
        "<config><item id=\"music_volume\" value=\"0.1\"/></config>", // no inner "config"
        // Cut short by an interrupted copy: what follows the cut must not go missing unseen.
        "<config>\n\t<config>\n\t\t<item id=\"music_volume\" value=\"0.1\"/>\n\t\t<item id=\"sound_volume\" ",
        "<config>\n\t<config>\n\t\t<item id=\"music_volume\" value=\"0.1\"/>\n",
    };
    for (const std::string& bytes : damaged) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        // A .bad file left by the previous row would push the next copy to another name, so each
        // row starts without the folder.
        std::filesystem::remove_all(ProfileFolder());
        test::MakeDirs(ProfileFolder());
        test::WriteFile(SettingsPath(), bytes);
        m_log.Clear();

        cConfig* config = StartRun();
        EXPECT_EQ(config->GetString("music_volume"), "0.7");
        EXPECT_EQ(test::ReadFile(SettingsPath()), bytes);
        EXPECT_TRUE(m_log.Contains("Warning: Settings file \"" + SettingsPath() + "\""));

        // Up to here the file on disk is unchanged. Save is what puts the damaged bytes under .bad
        // and a good file in their place.
        ASSERT_TRUE(config->Save());
        EXPECT_EQ(test::ReadFile(SettingsPath() + ".bad"), bytes);
        EXPECT_EQ(ReadItems(SettingsPath()), (std::vector<Item>{{"item", "low_quality", "false"}}));
    }
}

TEST_F(ConfigFileTest, OversizedFileIsNotReadAndIsKeptAsideAtSave) {
    // Good settings, padded past the limit: size alone decides.
    const std::string good = "<config><config><item id=\"music_volume\" value=\"0.2\"/></config></config>";
    const struct {
        // The first row makes the file exactly as long as the limit, which is still read; the
        // second is one byte longer and is refused. Line breaks after the root element are valid
        // XML, so size is what makes the difference.
        size_t padding;
        const char* music;
    } cases[] = {
        {cConfig::kMaxSettingsFileBytes - good.size(), "0.2"},
        {cConfig::kMaxSettingsFileBytes - good.size() + 1, "0.7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.padding);
        std::filesystem::remove_all(ProfileFolder());
        test::MakeDirs(ProfileFolder());
        const std::string bytes = good + std::string(c.padding, '\n');
        test::WriteFile(SettingsPath(), bytes);
        m_log.Clear();
        cConfig* config = StartRun();
        const bool oversized = std::string(c.music) == "0.7";
        EXPECT_EQ(config->GetString("music_volume"), c.music);
        EXPECT_EQ(m_log.Contains("Warning: Settings file \"" + SettingsPath() + "\" is larger than a settings file can be"),
                  oversized);
        ASSERT_TRUE(config->Save());
        EXPECT_EQ(test::FileExists(SettingsPath() + ".bad"), oversized);
        if (oversized) {
            EXPECT_EQ(test::ReadFile(SettingsPath() + ".bad"), bytes);
        }
    }
}

// Sizes past 4 GB are told as they are (the file is sparse: no disk used).
TEST_F(ConfigFileTest, OversizedFileOfGigabytesIsLoggedWithItsSize) {
    // 5 << 30 is 5368709120, past the 32-bit range; cut to 32 bits it would be logged as
    // 1073741824. The wide type comes first because the shift would overflow an int.
    const uintmax_t size = uintmax_t{5} << 30;
    test::MakeDirs(ProfileFolder());
    test::WriteFile(SettingsPath(), "<config/>");
    std::filesystem::resize_file(SettingsPath(), size);
    // StartRun expects Load to answer true, so a refused settings file is no reason for the start
    // to fail: the program goes on with its defaults.
    StartRun();
    EXPECT_TRUE(m_log.Contains("is larger than a settings file can be (" + std::to_string(size) + " bytes, at most " +
                               std::to_string(cConfig::kMaxSettingsFileBytes) + ")"))
        << testing::PrintToString(m_log.lines);
    std::filesystem::remove(SettingsPath());
}

TEST_F(ConfigFileTest, EveryDamagedFileIsKeptUnderANameOfItsOwn) {
    const std::string runs[] = {"first damage", "second <damage", "third"};
    test::MakeDirs(ProfileFolder());
    for (const std::string& bytes : runs) {
        test::WriteFile(SettingsPath(), bytes);
        // From the second round on, the damage overwrites the good file saved by the round before,
        // while the copies already set aside stay. The names therefore count up: .bad, .bad.2,
        // .bad.3.
        ASSERT_TRUE(StartRun()->Save());
    }
    EXPECT_EQ(test::ReadFile(SettingsPath() + ".bad"), runs[0]);
    EXPECT_EQ(test::ReadFile(SettingsPath() + ".bad.2"), runs[1]);
    EXPECT_EQ(test::ReadFile(SettingsPath() + ".bad.3"), runs[2]);
    EXPECT_TRUE(m_log.Contains("was kept as \"" + SettingsPath() + ".bad.3\""));
    EXPECT_EQ(ReadItems(SettingsPath()), (std::vector<Item>{{"item", "low_quality", "false"}}));
}

TEST_F(ConfigFileTest, APipeAsTheSettingsFileIsNotWaitedOn) {
    test::MakeDirs(ProfileFolder());
    // Opening a pipe normally blocks until the other end is opened, for reading and for writing
    // alike, so neither Load nor Save may open it that way.
    test::Fifo pipe(SettingsPath());
    cConfig* config = StartRun();
    EXPECT_FALSE(pipe.Released()) << "loading waited for a writer";
    EXPECT_EQ(config->GetString("music_volume"), "0.7");
    EXPECT_TRUE(m_log.Contains("\"" + SettingsPath() + "\" is not a regular file"));
    // Kept aside like any settings file that could not be read.
    ASSERT_TRUE(config->Save());
    EXPECT_FALSE(pipe.Released()) << "saving waited for a reader";
    EXPECT_EQ(ReadItems(SettingsPath()), (std::vector<Item>{{"item", "low_quality", "false"}}));
}

TEST_F(ConfigFileTest, AGoodFileIsReplacedWithoutACopy) {
    cConfig* config = StartRun();
    ASSERT_TRUE(config->Save());
    config = StartRun();
    config->SetString("low_quality", "true");
    ASSERT_TRUE(config->Save());
    // Load read the file without trouble, so Save may replace it and no .bad appears.
    EXPECT_FALSE(test::FileExists(SettingsPath() + ".bad"));
    EXPECT_EQ(ReadItems(SettingsPath()), (std::vector<Item>{{"item", "low_quality", "true"}}));
}

TEST_F(ConfigFileTest, ValuesAreEscapedAndReadBack) {
    cConfig* config = StartRun();
    const std::string tricky = "a \"quoted\" <tag> & more";
    config->SetString("player_note", tricky);
    config->RegisterSavedKey("player_note");
    ASSERT_TRUE(config->Save());
    // Not done through StartRun, because player_note has to be registered before Load; otherwise
    // the item would be dropped as an unknown key.
    FreshProcess();
    config = cConfig::Instance();
    config->SetString("short_name", kShort);
    config->RegisterSavedKey("player_note");
    ASSERT_TRUE(config->Load());
    EXPECT_EQ(config->GetString("player_note"), tricky);
}

TEST_F(ConfigFileTest, SaveWithoutLoadWritesNothing) {
    cConfig* config = cConfig::Instance();
    config->SetString("short_name", kShort);
    // A Save with no Load before it answers false, so it cannot replace a settings file whose
    // contents were not looked at.
    EXPECT_FALSE(config->Save());
    EXPECT_FALSE(test::FileExists(SettingsPath()));
    EXPECT_TRUE(m_log.Contains("Settings not saved"));
}

TEST_F(ConfigFileTest, AFailedWriteIsReportedAndLeavesNothingBehind) {
    cConfig* config = StartRun();
    ASSERT_TRUE(config->Save());
    // A folder in the way of the temporary file's rename.
    std::filesystem::remove(SettingsPath());
    // The folder has content, so neither a rename over it nor the removal of an empty folder could
    // clear the way.
    test::MakeDirs(SettingsPath() + "/blocker");
    config->SetString("low_quality", "true");
    EXPECT_FALSE(config->Save());
    EXPECT_TRUE(std::filesystem::is_directory(SettingsPath()));
    // The listing would show a temporary file if the failed Save had left one.
    EXPECT_EQ(test::ListDir(ProfileFolder()), std::vector<std::string>{std::string(kShort) + ".xml"});
}

TEST_F(ConfigFileTest, UnmakeableProfileFolderIsReportedToTheCaller) {
    const std::string savedHome = test::XdgDataHome();
    test::TempDir temp;
    const std::string blocker = temp / "not_a_folder";
    test::WriteFile(blocker, "x");
    // A regular file stands where the data folder should be, so no folder can be made below it,
    // not even by root, whom permissions would not stop.
    setenv("XDG_DATA_HOME", blocker.c_str(), 1);

    cConfig* config = cConfig::Instance();
    config->SetString("short_name", kShort);
    const bool loaded = config->Load();
    // Restored before the checks, so that a failing one cannot leave the data home pointing at the
    // blocker; TearDown works out its paths from the data home.
    setenv("XDG_DATA_HOME", savedHome.c_str(), 1);

    EXPECT_FALSE(loaded);
    const std::string folder = blocker + "/Marrowby games/" + kShort;
    EXPECT_EQ(config->GetLoadError(), "Can not create profile folder: " + folder);
    EXPECT_TRUE(m_log.Contains("Can not create profile folder: " + folder));
    // After a failed Load, Save must refuse as well instead of writing to some other place.
    EXPECT_FALSE(config->Save());
    EXPECT_EQ(test::ReadFile(blocker), "x");
}
