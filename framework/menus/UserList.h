#pragma once
#include <string>
#include <vector>

#include "engine/core/StringUtils.h"

class cGameObject;

// The behaviour of a window that lists names on a fixed set of text items of
// its layout ("user_text_0", "user_text_1", ... under a list parent), keeps
// one selected name, and creates, renames and deletes names through the
// shared dialogs with their name checks. What the names mean is left to the
// eight hooks, which a window overrides; the list itself never touches a
// file. Nothing changes before the player has answered the dialog: a delete
// reaches OnDeleted only from the Yes answer, a rename only once the new
// name has been accepted.
//
// It is a mix-in of the windows that show the list (the profile menu's
// window, the save slots' paged list); the items and buttons belong to the
// scene tree and are only pointed at. Main thread only.
class cUserList {
public:
    // The list items are the list parent's children of this name and a number.
    static constexpr const char* kItemPrefix = "user_text_";

    cUserList();
    virtual ~cUserList();
    cUserList(const cUserList&) = delete;
    cUserList& operator=(const cUserList&) = delete;

    // Once: a call while a list parent is set does nothing. A null list
    // parent leaves the list without items and buttons.
    void Init(cGameObject* listParent, const std::vector<wstring16>& names, const wstring16& selected,
              bool allowCreate);
    void SetNames(const std::vector<wstring16>& names, const wstring16& selected);
    // The items from the names: text, enabled, "checked"; the buttons'
    // enabled states.
    void UpdateItems();

    const std::vector<wstring16>& GetNames() const { return m_names; }
    const wstring16& GetSelected() const { return m_selected; }
    const std::vector<cGameObject*>& GetListItems() const { return m_listItems; }
    cGameObject* GetListParent() const { return m_pListParent; }
    bool AllowsCreate() const { return m_bAllowCreate; }

    // Button and item handlers (senders are the buttons, or null when a
    // dialog asks again).
    void PromptCreate(cGameObject* sender);
    void PromptRename(cGameObject* sender);
    void PromptDelete(cGameObject* sender);
    void OnItemClicked(cGameObject* sender);
    void OnOkClicked(cGameObject* sender);

    // A name as a left-to-right layout draws it.
    static wstring16 DisplayName(const wstring16& name);

protected:
    // The hooks, in this order. The defaults compare exactly against the
    // names of the list and do nothing else.
    virtual bool CanAdd(const wstring16& name);
    virtual bool CanRename(const wstring16& oldName, const wstring16& newName);
    // Fills m_listItems from the list parent's numbered children.
    virtual void CollectItems(int nameCount);
    // False: the owner refused the name; the list does not take it and the
    // player is asked again.
    virtual bool OnAdded(const wstring16& name);
    // False: the owner kept the old name (or the name), and so does the list.
    virtual bool OnRenamed(const wstring16& oldName, const wstring16& newName);
    virtual void OnChosen(const wstring16& name);
    virtual bool OnDeleted(const wstring16& name);
    virtual void OnItemBound(const wstring16& name, cGameObject* item);
    // "Yes" to leaving the game when the player refuses to give a first name.
    virtual void QuitApplication();
    // The title and text that tell why OnAdded or OnRenamed refused; by
    // default that the name is empty or in use.
    virtual void DescribeRefusal(wstring16& title, wstring16& text);

    // The name selected once the name is deleted: the next one, the one
    // before it when it is last, none when it is the only one.
    wstring16 SelectionAfterDeleting(const wstring16& name) const;

    // The list parent's "user_text_" + 0, 1, ... appended to out.
    static void AppendNumberedItems(const cGameObject* parent, std::vector<cGameObject*>& out);

    std::vector<cGameObject*> m_listItems;

private:
    void BindButtons();
    void OnCreateAccepted(cGameObject* sender);
    void OnCreateCancelled(cGameObject* sender);
    void QuitFromList(cGameObject* sender);
    void OnRenameAccepted(cGameObject* sender);
    void OnDeleteConfirmed(cGameObject* sender);
    bool Contains(const wstring16& name) const;

    cGameObject* m_pListParent = nullptr;
    cGameObject* m_pRenameButton = nullptr;
    cGameObject* m_pDeleteButton = nullptr;
    bool m_bAllowCreate = true;
    cGameObject* m_pCreateButton = nullptr;
    std::vector<wstring16> m_names;
    wstring16 m_selected;
};
