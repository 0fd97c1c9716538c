/*
 * Lets the level script run a building: custom_command's method name reaches RunCommand, which
 * looks it up in m_methods and hands the raw arguments to one of the script methods below. Those
 * edit m_jobs, the hint windows or the running process. Control flows back to the script through
 * job clicks, the state functions asked during a panel refresh, and the completion function.
 * Because a script call can re-enter the building and change m_jobs, callers copy what they still
 * need before they call. The registry at the top ties live buildings to their level for lookups by
 * handle.
 */
#include "game/level/ScriptedBuilding.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/math/Matrix.h"
#include "engine/scene/ObjectHandles.h"
#include "engine/scene/SceneResource.h"
#include "engine/script/ScriptArgs.h"
#include "engine/script/ScriptInterface.h"
#include "framework/dialogs/HintWindow.h"
#include "game/level/BuildingManager.h"
#include "game/level/GameLevel.h"
#include "game/level/GameSide.h"
#include "game/level/ScriptArgReaders.h"
#include "game/progress/GameProfile.h"

namespace {

// The live scripted buildings, in construction order. Never destroyed:
// buildings die with the scene at exit, after the function-local statics.
std::vector<cCustomBuilding*>& CustomBuildingRegistry() {
    static auto* registry = new std::vector<cCustomBuilding*>();
    return *registry;
}

// Null while no panel is set; the callers then leave the page alone.
iBuildingInfoPage* CustomInfoPage() {
    iGamePanel* panel = cGameSide::Get().panel;
    return panel ? panel->GetInfoPage() : nullptr;
}

// A child the group lacks is skipped without a message, so a page layout may leave some of them
// out.
void SetChildProperty(cGameObject* group, const char* child, const char* property, const std::string& value) {
    if (cGameObject* object = group->FindChild(child))
        object->Properties().SetByName(property, value);
}

// What run_job may ask of the workers: none below 0, none beyond the pool.
int JobWorkers(int asked) {
    const cGameProfile* profile = cGameSide::Get().profile;
    // The pool is floored at 0 because std::clamp needs its upper bound not to lie below its lower
    // one. With 3 workers in the profile an asked 5 becomes 3 and -2 becomes 0; without a profile
    // the answer is 0.
    const int pool = profile ? std::max(0, profile->m_workers) : 0;
    return std::clamp(asked, 0, pool);
}

// NaN, infinity, zero and negative times become 0, while 2.5 stays 2.5. The finite test is needed
// for infinity, which would pass the comparison.
float JobSeconds(float asked) { return std::isfinite(asked) && asked > 0.0f ? asked : 0.0f; }

} // namespace

cCustomBuilding::cCustomBuilding(cGameLevel* level, const std::string& name) : cBuilding(name, level) {
    cBuildingManager* catalogue = cBuildingManager::Instance();
    cSceneResource* model = catalogue->FindModel(name);
    if (const cSceneNode* root = model ? model->GetRoot() : nullptr) {
        BuildFromNode(root);
        Motion().Play("working");
        Animator().PlayClip("working");
    } else {
        LOG_ERR("Scripted building \"%s\" has no model: it stands without geometry", name.c_str());
        // The footprint is replaced when either side is 0, so 3 by 0 also becomes 1 by 1.
        if (GetCellsWide() == 0 || GetCellsHigh() == 0)
            SetFootprintSize(1, 1);
    }
    // One delegate serves all job buttons; OnJobClick tells them apart by the button's name, so a
    // button must carry its job's name.
    m_onClick = MakeDelegate(this, &cCustomBuilding::OnJobClick);
    // The keys are the method names the script passes; a new script method needs an entry here to
    // be reachable through RunCommand.
    m_methods = {{"add_button", &cCustomBuilding::AddButton},
                 {"run_job", &cCustomBuilding::RunJob},
                 {"remove_button", &cCustomBuilding::RemoveButton},
                 {"hint_icon", &cCustomBuilding::HintIcon},
                 {"hint_update", &cCustomBuilding::HintUpdate}};
    std::vector<cCustomBuilding*>& registry = CustomBuildingRegistry();
    if (std::find(registry.begin(), registry.end(), this) == registry.end())
        registry.push_back(this);
}

cCustomBuilding::~cCustomBuilding() {
    // Leaving the registry here keeps Find and GetLive from handing out a dead pointer.
    std::vector<cCustomBuilding*>& registry = CustomBuildingRegistry();
    registry.erase(std::remove(registry.begin(), registry.end(), this), registry.end());
}

cCustomBuilding* cCustomBuilding::Find(int32_t handle, const cGameLevel* level) {
    // Zero is refused first, so it cannot match a building whose Peek gives 0.
    if (handle == 0)
        return nullptr;
    for (cCustomBuilding* building : CustomBuildingRegistry())
        if (building->GetLevel() == level && ObjectHandles::Peek(building) == handle)
            return building;
    return nullptr;
}

std::vector<cCustomBuilding*> cCustomBuilding::GetLive(const cGameLevel* level) {
    // The result is a copy, so buildings made or destroyed later do not disturb a walk over it,
    // but its pointers hold only while those buildings live.
    std::vector<cCustomBuilding*> live;
    for (cCustomBuilding* building : CustomBuildingRegistry())
        if (building->GetLevel() == level)
            live.push_back(building);
    return live;
}

bool cCustomBuilding::RunCommand(const std::string& method, cScriptArgs* args) {
    auto it = m_methods.find(method);
    if (it == m_methods.end())
        return false;
    (this->*(it->second))(args);
    return true;
}

// The cBuilding operations.

void cCustomBuilding::Update(float dt) {
    cBuilding::Update(dt);
    if (GetSelected() != this)
        return;
    // The timer runs only while the building is selected and starts at 0, so the first selected
    // update with a positive dt refreshes at once, and later ones about every two seconds.
    m_refreshTimer -= dt;
    if (m_refreshTimer < 0.0f) {
        RefreshPanel();
        m_refreshTimer = kRefreshPeriod;
    }
}

void cCustomBuilding::OnProcessComplete() {
    cBuilding::OnProcessComplete();
    // The state is read after the base class has handled the end, so the script hears of it only
    // if the building is then working. The function's name is kept until the next run_job replaces
    // it; an empty one means no call.
    if (GetState() == kWorking && GetLevel() && !m_completionFunction.empty())
        GetLevel()->CallScript(m_completionFunction, this);
}

void cCustomBuilding::BindPanelActions() {
    if (iBuildingInfoPage* page = CustomInfoPage())
        for (const CustomJob& job : m_jobs) {
            page->BindButton(job.name, m_onClick);
            page->RegisterForChild(GetHintWindow(job.hintScene), job.name);
        }
    RefreshPanel();
}

void cCustomBuilding::RefreshPanel() {
    iBuildingInfoPage* page = CustomInfoPage();
    if (!page)
        return;
    // The rows start hidden, as do the children of the special row, so a button whose job was
    // removed does not linger; the loop below shows again only what the current jobs need.
    for (eInfoRow row : {eInfoRow::kBuy, eInfoRow::kBuilding, eInfoRow::kSpecial})
        if (cGameObject* part = page->GetRow(row)) {
            part->SetVisible(false);
            if (row == eInfoRow::kSpecial)
                for (cGameObject* child : part->GetChildren())
                    child->SetVisible(false);
        }
    if (page->GetBuilding() != this)
        return;
    // A state function may change the jobs: walk a copy.
    const std::vector<CustomJob> jobs = m_jobs;
    for (const CustomJob& job : jobs)
        page->ShowButton(job.name, true, AskScript(job.stateFunction));
    page->Open();
    // Filled after the state functions have run, so the description follows m_jobs as they left
    // it, not the copy.
    if (cGameObject* group = page->GetInfoObject(eInfoObject::kSpecial))
        FillSpecialGroup(group);
}

void cCustomBuilding::FillSpecialGroup(cGameObject* group) {
    // A building named "mill" gets the text id "rating_info\mill_name".
    SetChildProperty(group, "name", "text_id", "rating_info\\" + GetName() + "_name");
    SetChildProperty(group, "desc", "text_id", m_jobs.empty() ? "rating_info\\polza" : "rating_info\\polza_close");
    iShell* shell = cGameSide::Get().shell;
    SetChildProperty(group, "bag_text", "text", shell ? shell->GetSpecialBuildingText(GetName()) : std::string());
    group->SetVisible(true);
}

bool cCustomBuilding::AskScript(const std::string& function) {
    cScriptInterface* script = GetLevel() ? GetLevel()->GetScriptInterface() : nullptr;
    if (!script)
        return false;
    // The handle is the function's argument and must be pushed before the call; its answer is
    // popped right after it.
    script->PushArg(static_cast<int>(ObjectHandles::Get(this)));
    script->Call(function);
    return script->PopBool();
}

void cCustomBuilding::OnJobClick(cGameObject* button) {
    const CustomJob* job = button ? FindJob(button->GetName()) : nullptr;
    if (!job)
        return;
    // Copied because job points into m_jobs, and the function called below can remove that very
    // job with remove_button.
    const std::string function = job->clickFunction;
    if (iGamePanel* panel = cGameSide::Get().panel) {
        panel->SetFrozen(false);
        panel->HideBuildingPage();
    }
    if (GetLevel())
        GetLevel()->CallScript(function, this);
}

// The script methods.

void cCustomBuilding::AddButton(cScriptArgs* args) {
    CustomJob job{scriptarg::Text(args, 3), scriptarg::Text(args, 4), scriptarg::Text(args, 5), scriptarg::Text(args, 6)};
    // A job name is unique: a second add_button with a known name changes nothing, and the first
    // job's functions and hint stay. Jobs naming the same scene share one window, made only if
    // none is alive.
    if (!FindJob(job.name)) {
        if (!GetHintWindow(job.hintScene))
            MakeHintWindow(job.hintScene);
        m_jobs.push_back(std::move(job));
    }
    if (GetSelected() == this)
        RefreshPanel();
}

void cCustomBuilding::RunJob(cScriptArgs* args) {
    const std::string bar = scriptarg::Text(args, 3);
    // Replaced on each run_job, so leaving out argument 6 clears the function of an earlier job.
    m_completionFunction = scriptarg::Text(args, 6);
    cResourcePtr<cSceneResource> barScene(bar);
    if (barScene)
        StartProcess(barScene.Get(), JobWorkers(scriptarg::Int(args, 4)), JobSeconds(scriptarg::Float(args, 5)));
    DeselectBuilding();
}

void cCustomBuilding::RemoveButton(cScriptArgs* args) {
    const std::string name = scriptarg::Text(args, 3);
    // Only the job goes. Its hint window stays in m_hintWindows, where a later add_button with the
    // same scene finds it again.
    m_jobs.erase(std::remove_if(m_jobs.begin(), m_jobs.end(), [&](const CustomJob& job) { return job.name == name; }),
                 m_jobs.end());
    if (GetSelected() == this)
        RefreshPanel();
}

void cCustomBuilding::HintIcon(cScriptArgs* args) {
    // Arguments are the job, the child's name and whether to show it. An unknown job, a window
    // that is gone or a missing child ends the call quietly.
    cHintWindow* window = JobWindow(scriptarg::Text(args, 3));
    cGameObject* child = window ? window->FindChild(scriptarg::Text(args, 4)) : nullptr;
    if (child)
        child->SetVisible(scriptarg::Bool(args, 5));
}

void cCustomBuilding::HintUpdate(cScriptArgs* args) {
    cHintWindow* window = JobWindow(scriptarg::Text(args, 3));
    // Unlike hint_icon, argument 4 is a path here; arguments 5 and 6 are the property and its new
    // value.
    cGameObject* object = window ? window->FindByPath(scriptarg::Text(args, 4)) : nullptr;
    if (object)
        object->Properties().SetByName(scriptarg::Text(args, 5), scriptarg::Text(args, 6));
}

// Jobs and hint windows.

const cCustomBuilding::CustomJob* cCustomBuilding::FindJob(const std::string& name) const {
    // The pointer returned leads into m_jobs and is good only until a job is added or removed.
    for (const CustomJob& job : m_jobs)
        if (job.name == name)
            return &job;
    return nullptr;
}

cHintWindow* cCustomBuilding::GetHintWindow(const std::string& scene) const {
    // The handle is resolved on each call, so a window deleted with its layer reads as null and
    // AddButton can make a new one.
    auto it = m_hintWindows.find(scene);
    return it == m_hintWindows.end() ? nullptr : dynamic_cast<cHintWindow*>(ObjectHandles::Find(it->second));
}

cHintWindow* cCustomBuilding::JobWindow(const std::string& job) const {
    const CustomJob* found = FindJob(job);
    return found ? GetHintWindow(found->hintScene) : nullptr;
}

void cCustomBuilding::MakeHintWindow(const std::string& scene) {
    iGamePanel* panel = cGameSide::Get().panel;
    cGameObject* layer = panel ? panel->GetHintLayer() : nullptr;
    if (!layer)
        return; // no panel to hint on: the job goes without its window
    auto* window = new cHintWindow(scene, layer);
    window->BuildFromScene(scene);
    window->SetPlacement(kHintPlacement);
    window->SetFlip(false);
    window->GetTransform().SetLocalMatrix(MatrixTranslation(0.0f, 0.0f, kHintDepth));
    // Overwrites the handle of an earlier window for this scene that no longer lives.
    m_hintWindows[scene] = ObjectHandles::Get(window);
}
