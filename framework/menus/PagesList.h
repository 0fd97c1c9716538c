#pragma once
#include <string>
#include <vector>

#include "engine/math/BoundBox.h"
#include "framework/menus/ScrollList3D.h"
#include "framework/menus/UserList.h"

struct cSceneNode;

// A user list (names can be renamed, deleted and chosen, never added) on a
// scroll list: when the names do not fit on the items of the layout's list
// area, the area is cloned from the scene into further pages, laid side by
// side one area width apart along x, clipped to the area, and scrolled from
// page to page. Item i of the list is item i mod k of page i / k, k being
// the items of one page. Modal while shown. Main thread only.
class cPagesList : public cScrollList3D, public cUserList {
public:
    static constexpr const char* kClipName = "pages_clip";
    static constexpr const char* kPagesParentName = "pages_parent";
    static constexpr const char* kPagePrefix = "page_";

    cPagesList(const std::string& name, cGameObject* parent);
    ~cPagesList() override;

    void Show() override;
    void Close() override;

    // templateNode: the scene node the list area is cloned from for every
    // page after the first; null keeps the list on one page.
    void InitPaged(cGameObject* listParent, const std::vector<wstring16>& names, const wstring16& selected,
                   const cSceneNode* templateNode);
    // The pages become the scroll list's items, their parent its scroll parent.
    void SetPages(const std::vector<cGameObject*>& pages);

    const std::vector<cGameObject*>& GetPages() const { return m_pages; }
    int GetItemsPerPage() const { return m_itemsPerPage; }
    cGameObject* GetPagesParent() const { return m_pPagesParent; }

protected:
    void CollectItems(int nameCount) override;

private:
    void AddPage();
    cGameObject* TakePageContent(int pageIndex);

    const cSceneNode* m_pTemplateNode = nullptr;
    cGameObject* m_pPagesParent = nullptr;
    std::vector<cGameObject*> m_pages;
    int m_itemsPerPage = 0;
    cBoundBox m_listBounds;
};
