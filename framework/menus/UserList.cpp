/*
 * Keeps a list of names with one of them selected, mirrors it onto a fixed set of scene items and
 * lets the player create, rename and delete names through message boxes. Init finds the buttons
 * and items, stores the names and binds the clicks; later changes to the names or the selection
 * end in UpdateItems, which fills the items from m_names and m_selected. A prompt opens a dialog
 * whose answer comes back in a private handler, which checks it, asks the owner through a virtual
 * hook and only then changes the list. A refused new name shows a box whose OK handler is the
 * prompt itself.
 */
#include "framework/menus/UserList.h"

#include <algorithm>

#include "engine/core/Delegate.h"
#include "engine/application/Win32Application.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/text/RightToLeftText.h"
#include "engine/text/TextManager.h"
#include "framework/dialogs/MessageBox.h"

namespace {

const wstring16& ListText(const char* key) { return TextManager::Instance()->GetText(key); }

// The dialog's field as the player left it, as a name.
wstring16 TypedName() {
    wstring16 name;
    Utf8ToWide(GetEditBoxText(), name);
    return name;
}

} // namespace

cUserList::cUserList() = default;
cUserList::~cUserList() = default;

// For drawing only: m_names, m_selected and the hooks keep the name in its stored order, so
// lookups by text still match.
wstring16 cUserList::DisplayName(const wstring16& name) { return ReorderRightToLeftText(name); }

void cUserList::Init(cGameObject* listParent, const std::vector<wstring16>& names, const wstring16& selected,
                     bool allowCreate) {
    // After a call with a null list parent m_pListParent is still null, so a later call gets past
    // this check.
    if (m_pListParent)
        return;
    m_pListParent = listParent;
    m_bAllowCreate = allowCreate;
    if (m_pListParent) {
        BindButtons();
        CollectItems(static_cast<int>(names.size()));
    }
    // Ends in UpdateItems, so the buttons and items must have been found by now. CollectItems and
    // OnItemBound are virtual: Init has to run once the derived object is built, or their
    // overrides are not reached.
    SetNames(names, selected);
    for (cGameObject* item : m_listItems)
        item->BindEvent("on_click", MakeDelegate(this, &cUserList::OnItemClicked));
}

void cUserList::BindButtons() {
    m_pCreateButton = m_pListParent->FindChild("create");
    m_pRenameButton = m_pListParent->FindChild("rename");
    m_pDeleteButton = m_pListParent->FindChild("delete");
    cGameObject* ok = m_pListParent->FindChild("ok");
    // When creating is not allowed and the layout has no rename button, m_pRenameButton and
    // m_pCreateButton end up as the same object. UpdateItems touches the create button only when
    // creating is allowed, so the shared button follows the rename rule alone.
    if (m_bAllowCreate && m_pCreateButton) {
        m_pCreateButton->BindEvent("on_click", MakeDelegate(this, &cUserList::PromptCreate));
        m_pCreateButton->LoadMaterials();
    } else if (!m_bAllowCreate && !m_pRenameButton && m_pCreateButton) {
        // A list that cannot grow offers its create button for renaming.
        m_pRenameButton = m_pCreateButton;
        if (!m_pCreateButton->GetChildren().empty())
            m_pCreateButton->GetChildren().front()->Properties().SetByName("text_id", "rename");
    } else if (!m_bAllowCreate && m_pCreateButton) {
        // It has a rename button of its own: a create button would do nothing.
        m_pCreateButton->SetVisible(false);
    }
    if (m_pRenameButton)
        m_pRenameButton->BindEvent("on_click", MakeDelegate(this, &cUserList::PromptRename));
    if (m_pDeleteButton)
        m_pDeleteButton->BindEvent("on_click", MakeDelegate(this, &cUserList::PromptDelete));
    if (ok)
        ok->BindEvent("on_click", MakeDelegate(this, &cUserList::OnOkClicked));
}

void cUserList::AppendNumberedItems(const cGameObject* parent, std::vector<cGameObject*>& out) {
    std::vector<cGameObject*> found;
    parent->FindNumbered(found, kItemPrefix, 0);
    out.insert(out.end(), found.begin(), found.end());
}

// Starts from an empty list, so calling it again does not double the items. The name count is of
// use only to overrides.
void cUserList::CollectItems(int) {
    m_listItems.clear();
    AppendNumberedItems(m_pListParent, m_listItems);
}

void cUserList::SetNames(const std::vector<wstring16>& names, const wstring16& selected) {
    m_names = names;
    m_selected = selected;
    UpdateItems();
}

void cUserList::UpdateItems() {
    const size_t count = m_names.size();
    // With 7 names and 5 items the first 5 names are shown and the other 2 stay in m_names; with 2
    // names the last 3 items are blanked and disabled.
    const size_t shown = std::min(count, m_listItems.size());
    for (size_t i = 0; i < m_listItems.size(); ++i) {
        cGameObject* item = m_listItems[i];
        if (i < shown) {
            // The hook runs before the text, the enabled state and "checked" are set, so whatever
            // it writes to those is replaced below.
            OnItemBound(m_names[i], item);
            item->Properties().SetByName("text", ToUtf8(DisplayName(m_names[i])));
            item->SetEnabled(true);
            // The selection is matched by text, so one checked item depends on the names being
            // unique, which the default CanAdd keeps. An empty selection checks nothing.
            const bool checked = !m_selected.empty() && m_selected == m_names[i];
            item->Properties().SetByName("checked", checked ? "true" : "false");
        } else {
            // An empty name tells the hook that the item is unused.
            OnItemBound(wstring16(), item);
            item->Properties().SetByName("text", "");
            item->SetEnabled(false);
        }
    }
    // Each name needs an item: with 5 items the button works at 4 names and is off at 5.
    if (m_pCreateButton && m_bAllowCreate)
        m_pCreateButton->SetEnabled(count < m_listItems.size());
    if (m_pDeleteButton)
        m_pDeleteButton->SetEnabled(count != 0);
    if (m_pRenameButton)
        m_pRenameButton->SetEnabled(count != 0);
}

bool cUserList::Contains(const wstring16& name) const {
    return std::find(m_names.begin(), m_names.end(), name) != m_names.end();
}

void cUserList::OnItemClicked(cGameObject* sender) {
    // An item's position in m_listItems is also the index of its name in m_names. An unknown
    // sender, or an item beyond the last name, leaves the selection alone.
    const auto it = std::find(m_listItems.begin(), m_listItems.end(), sender);
    const size_t index = static_cast<size_t>(it - m_listItems.begin());
    if (it == m_listItems.end() || index >= m_names.size())
        return;
    m_selected = m_names[index];
    UpdateItems();
}

void cUserList::OnOkClicked(cGameObject*) { OnChosen(m_selected); }

// --- create ---

void cUserList::PromptCreate(cGameObject* sender) {
    // A click on the button starts with an empty field; a retry, which has a null sender, brings
    // back what the player typed.
    const std::string initial = sender ? std::string() : GetEditBoxText();
    cMessageBox().EditBox(ListText("enter_title"), ListText("enter_your_name"), initial,
                          MakeDelegate(this, &cUserList::OnCreateAccepted),
                          MakeDelegate(this, &cUserList::OnCreateCancelled), cDelegatePtr());
}

void cUserList::OnCreateAccepted(cGameObject*) {
    wstring16 name = TypedName();
    if (name.empty()) {
        // An empty answer is dropped when the list already has names. For the first name a default
        // stands in: the localised text, or the literal if that text is empty.
        if (!m_names.empty())
            return;
        name = ListText("player");
        if (name.empty())
            name = u"Player";
    }
    if (!CanAdd(name)) {
        cMessageBox().OkWithHandler(ListText("name_conflict_title"), ListText("name_conflict_text"),
                                    MakeDelegate(this, &cUserList::PromptCreate));
        return;
    }
    // The owner is asked only about a name that passed CanAdd, and the list takes it only after
    // the owner agreed, so a refusal leaves nothing to undo.
    if (!OnAdded(name)) {
        wstring16 title;
        wstring16 text;
        DescribeRefusal(title, text);
        cMessageBox().OkWithHandler(title, text, MakeDelegate(this, &cUserList::PromptCreate));
        return;
    }
    m_selected = name;
    m_names.push_back(name);
    UpdateItems();
}

// With no names yet, cancelling leads to the question about quitting, and No leads back to the
// name prompt.
void cUserList::OnCreateCancelled(cGameObject*) {
    if (!m_names.empty())
        return;
    cMessageBox().YesNo(ListText("exit_title"), ListText("quit_game"), MakeDelegate(this, &cUserList::QuitFromList),
                        MakeDelegate(this, &cUserList::PromptCreate));
}

void cUserList::QuitFromList(cGameObject*) { QuitApplication(); }

// --- rename ---

void cUserList::PromptRename(cGameObject* sender) {
    // The button offers the current name for editing; a retry offers the rejected text again.
    const std::string initial = sender ? ToUtf8(m_selected) : GetEditBoxText();
    cMessageBox().EditBox(ListText("enter_title"), ListText("enter_your_name"), initial,
                          MakeDelegate(this, &cUserList::OnRenameAccepted), cDelegatePtr(), cDelegatePtr());
}

void cUserList::OnRenameAccepted(cGameObject*) {
    const wstring16 newName = TypedName();
    // Without this exit the default CanRename would find the unchanged name in the list and report
    // a conflict of the name with itself.
    if (newName == m_selected)
        return;
    if (!CanRename(m_selected, newName)) {
        cMessageBox().OkWithHandler(ListText("name_conflict_title"), ListText("name_conflict_text"),
                                    MakeDelegate(this, &cUserList::PromptRename));
        return;
    }
    // The default CanRename has already made sure the old name is listed, but an override may not.
    // The iterator is written through after OnRenamed, so that hook must leave m_names as it is.
    const auto it = std::find(m_names.begin(), m_names.end(), m_selected);
    if (it == m_names.end())
        return;
    // What the owner refused keeps its old name in the list as on disk.
    if (!OnRenamed(m_selected, newName)) {
        wstring16 title;
        wstring16 text;
        DescribeRefusal(title, text);
        cMessageBox().OkWithHandler(title, text, MakeDelegate(this, &cUserList::PromptRename));
        return;
    }
    *it = newName;
    m_selected = newName;
    UpdateItems();
}

// --- delete ---

void cUserList::PromptDelete(cGameObject*) {
    const wstring16 text =
        ListText("delete_profile_text_0") + DisplayName(m_selected) + ListText("delete_profile_text_1");
    cMessageBox().YesNo(ListText("delete_profile_title"), text, MakeDelegate(this, &cUserList::OnDeleteConfirmed),
                        cDelegatePtr());
}

void cUserList::OnDeleteConfirmed(cGameObject*) {
    // Checked at the answer, since the names or the selection may have been set anew while the box
    // was open.
    if (!Contains(m_selected))
        return;
    // A copy, because m_selected is overwritten before the erase needs the old name.
    const wstring16 deleted = m_selected;
    if (!OnDeleted(deleted)) {
        LOG_WARN("The list keeps a name its owner could not delete\n");
        return;
    }
    // Has to come before the erase: the neighbour is found by looking up the name being deleted.
    m_selected = SelectionAfterDeleting(deleted);
    m_names.erase(std::find(m_names.begin(), m_names.end(), deleted));
    // The sender is not null here, so the prompt opens with an empty field, not with old dialog
    // text.
    if (m_names.empty() && m_bAllowCreate)
        PromptCreate(m_pCreateButton ? m_pCreateButton : m_pListParent);
    UpdateItems();
}

// For A, B, C: deleting A selects B, deleting B selects C, and deleting C selects B. An unknown
// name or a list of one gives an empty selection.
wstring16 cUserList::SelectionAfterDeleting(const wstring16& name) const {
    const auto it = std::find(m_names.begin(), m_names.end(), name);
    if (it == m_names.end() || m_names.size() == 1)
        return wstring16();
    if (name == m_names.back())
        return m_names[m_names.size() - 2];
    return *(it + 1);
}

// --- hooks ---

bool cUserList::CanAdd(const wstring16& name) { return !name.empty() && !Contains(name); }

// An empty new name is refused here too, through CanAdd.
bool cUserList::CanRename(const wstring16& oldName, const wstring16& newName) {
    return Contains(oldName) && CanAdd(newName);
}

bool cUserList::OnAdded(const wstring16&) { return true; }
bool cUserList::OnRenamed(const wstring16&, const wstring16&) { return true; }
void cUserList::OnChosen(const wstring16&) {}
bool cUserList::OnDeleted(const wstring16&) { return true; }
void cUserList::OnItemBound(const wstring16&, cGameObject*) {}

void cUserList::DescribeRefusal(wstring16& title, wstring16& text) {
    title = ListText("name_conflict_title");
    text = ListText("name_conflict_text");
}

void cUserList::QuitApplication() {
    LOG_MSG("The player chose to leave instead of naming a profile\n");
    if (cWin32Application* application = cWin32Application::InstanceIfCreated())
        application->Quit();
}
