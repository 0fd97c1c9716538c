// The script functions of the game's shell and interface called from Lua
// with whatever arguments a script could pass (ScriptCalls.h): the scripted
// screens (show_dialog, show_document, show_video, show_ispy, show_game), the
// levels map's run_level, apply_bonus and remove_bonus, set_tech, the panel's
// panel_hide, setupColor, setFreeze and hide_awards, and the delivery pages'
// material_config and worker_config. A small game folder (written once)
// holds the panel's, the map's and the screens' scenes and one dialog; each
// input gets a fresh player, fresh services, a panel, a map and a script
// state that names Lua callbacks, and a few frames run after the calls so
// the screens they opened work and call back. Everything goes when the
// input ends.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <lua.hpp>

#include "engine/core/Delegate.h"
#include "engine/resources/ResourceManager.h"
#include "engine/scene/SceneManager.h"
#include "engine/script/ScriptInterface.h"
#include "engine/script/ScriptServer.h"
#include "fuzz/FuzzPlayer.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ScriptCalls.h"
#include "game/shell/CardGame.h"
#include "game/shell/DialogManager.h"
#include "game/shell/GameApplication.h"
#include "game/shell/HiddenObjectGame.h"
#include "game/shell/LevelButton.h"
#include "game/shell/LevelMapForm.h"
#include "game/shell/MiniGameWindow.h"
#include "game/shell/ScriptedScreenFunctions.h"
#include "game/ui/GamePanel.h"
#include "game/ui/GlobalPanel.h"
#include "game/ui/PanelPages.h"

namespace {

// The panel: three building pages' worth of plain pages, the material page
// with two rows and its bonus button, the worker page with two rows, the
// tabs, the medal line and the buttons panel_hide and setFreeze reach.
const char* const kInterfaceScene = R"(<interface>
  <object name="page_0"/><object name="page_1"/><object name="page_2"/><object name="page_3"/>
  <material_page name="page_4">
    <button name="material_button_0"><object name="lot"/><object name="price"/></button>
    <button name="material_button_1"><object name="lot"/><object name="price"/></button>
    <button name="material_button_bonus"><object name="lot"/><object name="price"/></button>
  </material_page>
  <worker_page name="page_5">
    <button name="worker_button_0"><object name="lot"/><object name="price"/></button>
    <button name="worker_button_1"><object name="lot"/><object name="price"/></button>
  </worker_page>
  <object name="page_6"/>
  <button name="button_0"/><button name="button_1"/><button name="button_2"/>
  <button name="button_3"/><button name="button_4"/><button name="button_5"/>
  <object name="line"><object name="gold"/><object name="silver"/><object name="bronze"/></object>
  <button name="start"/><button name="remove"/><button name="menu"/>
  <object name="window_goal"><object name="blank"/></object>
</interface>)";

// The map: two locations and a bonus on the zoomed layer.
const char* const kMapScene = R"(<map>
  <object name="zoom_parent"><object name="zoom_parent_scale">
    <level_button name="location1"/><level_button name="location2"/>
    <object name="bonus"><object name="mat_3"/><object name="fake_final"/></object>
  </object></object>
</map>)";

const char* const kStrings = R"(<group>
  <group name="dialogs"><dialogs>
    <talk name="talk">
      <line name="ann" text="Hello"/>
      <line name="command" text="@wait"/>
      <line name="ann" text="Bye"/>
    </talk>
  </dialogs></group>
</group>)";

const char* const kTalkScene = R"(<talk><object name="ann"><object name="text"/></object></talk>)";
const char* const kPageScene = R"(<letter><object name="back"><button name="ok"/></object></letter>)";
// A hidden-object picture with two items and their inventory slots, and a
// card game of two pairs.
const char* const kSearchScene = R"(<search>
  <object name="back"><object name="key"/><object name="cup"/>
    <object name="interface"><object name="inventory">
      <object name="key"><object name="item"/><object name="contour"/></object>
      <object name="cup"><object name="item"/><object name="contour"/></object>
    </object></object>
  </object>
  <button name="skip"/><button name="menu"/>
</search>)";
const char* const kCardsScene = R"(<cards>
  <object name="card_11"><object name="card_11" card="a"/></object>
  <object name="card_12"><object name="card_12" card="a"/></object>
  <object name="card_21"><object name="card_21" card="b"/></object>
  <object name="card_22"><object name="card_22" card="b"/></object>
  <button name="skip"/><button name="menu"/>
</cards>)";
const char* const kMovieScene = R"(<movie><object name="movie"/></movie>)";

// Callbacks the screens may name: one that counts its calls, one that
// fails, one that opens another screen from inside the callback.
const char* const kCallerScript = R"(
done_calls = 0
function done() done_calls = done_calls + 1 end
function fail() error('the callback failed') end
function again() show_document('letter', 'done') end
)";

const std::string& DataFolder() {
    static const std::string* folder = [] {
        const std::string data = FuzzTempFolder() + "/data";
        std::filesystem::create_directories(data);
        const std::pair<const char*, const char*> files[] = {
            {"interface.rscene", kInterfaceScene}, {"map.rscene", kMapScene}, {"strings.xml", kStrings},
            {"talk.rscene", kTalkScene},           {"letter.rscene", kPageScene}, {"search.rscene", kSearchScene},
            {"cards.rscene", kCardsScene},         {"movie.rscene", kMovieScene}};
        for (const auto& [name, text] : files)
            std::ofstream(data + "/" + name, std::ios::binary) << text;
        return new std::string(data);
    }();
    return *folder;
}

// A mini-game round on a scene with no cards or nothing to find (the talk,
// the letter, a level's scene, a missing one) could never be played to its
// end: it must have closed within the frames run, and a round that names
// "done" must have called it back.
bool HasNothingToPlay(cGameObject* object) {
    if (auto* cards = dynamic_cast<cCardGame*>(object))
        return cards->GetCards().empty();
    if (auto* search = dynamic_cast<cHiddenObjectGame*>(object))
        return search->GetSlots().empty();
    return false;
}

void CheckRoundsWithNothingToPlay(cGameObject* parent, cScriptInterface& script) {
    bool calledBack = false;
    for (cGameObject* child : parent->GetChildren()) {
        if (!HasNothingToPlay(child))
            continue;
        auto* round = static_cast<cMiniGameWindow*>(child);
        FuzzRequire(round->GetState() == cGameForm::kClosed || round->GetState() == cGameForm::kHidden);
        calledBack |= round->GetState() == cGameForm::kClosed && round->GetCallback().GetFunction() == "done" &&
                      round->GetCallback().GetScript() == &script;
    }
    if (calledBack) {
        lua_State* L = script.GetState();
        lua_getfield(L, LUA_GLOBALSINDEX, "done_calls");
        const bool counted = lua_isnumber(L, -1) && lua_tonumber(L, -1) > 0;
        lua_pop(L, 1);
        FuzzRequire(counted);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const cFuzzPlayer player;
    // Scenes are a resource type once the scene manager is made.
    cSceneManager* manager = cSceneManager::Instance();
    FuzzRequire(cResourceManager::Instance()->AddResourceFile(DataFolder()));
    RegisterPanelPageTypes();
    RegisterObjectType(cLevelButton::kTypeName, &cLevelButton::Create);
    RegisterScriptedScreenFunctions();
    cDialogManager::Instance();

    cGameObject* camera = manager->GetFormParent();
    auto* panel = new cGamePanel();
    panel->SetParent(camera, false);
    auto* map = new cLevelMapForm(cLevelMapForm::kFormName, nullptr);
    map->SetParent(camera, false);
    auto* global = new cGlobalPanel(cGlobalPanel::kFormName, nullptr);
    global->SetParent(camera, false);
    map->SetGlobalPanel(global);
    auto application = std::make_unique<cGameApplication>();
    cScriptServer::Instance()->RegisterFunction("set_tech", MakeDelegate(application.get(), &cGameApplication::SetTech));
    manager->Update(0.0f);

    cScriptInterface* script = cScriptServer::Instance()->CreateInterface();
    script->SetName("fuzz_calls");
    script->SetLimits(2'000'000, size_t{32} << 20);
    FuzzRequire(script->Run(kCallerScript, std::char_traits<char>::length(kCallerScript)));

    script_calls::sCallSet set;
    set.functions = script_calls::EngineFunctions(script->GetState());
    set.names = {"talk",      "letter",    "search",   "cards",      "location1", "location2",       "mat_3",
                 "line/gold", "start",     "menu",     "window_goal", "done",     "fail",            "again",
                 "0.5 1 0 0", "1 1 1 1",   "research", "no_such"};
    script_calls::cInput in(data, size);
    script_calls::CallAll(script->GetState(), set, in);
    // The screens the calls opened work for a while and may close.
    for (int frame = 0; frame < 8; ++frame) {
        manager->ProcessInput();
        manager->Update(0.25f);
    }

    CheckRoundsWithNothingToPlay(manager->GetCamera(), *script);

    cScriptServer::ReleaseInterface(script);
    application.reset();
    // The player's end takes the services; the panel, the map and the
    // screens go with the scene.
    return 0;
}
