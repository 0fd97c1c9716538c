/*
 * Spreads a list over as many copies of its layout area as its names need, and hands the copies to
 * the scroll list as its items. CollectItems does the split: each AddPage call makes one page,
 * filled from the live area first and from clones afterwards, then SetPages makes the row
 * scrollable. InitPaged stores the template node before Init, as CollectItems stays on one page
 * without it.
 */
#include "framework/menus/PagesList.h"

#include "engine/scene/GameClipRect.h"
#include "engine/scene/SceneManager.h"

cPagesList::cPagesList(const std::string& name, cGameObject* parent) : cScrollList3D(name, parent) {}

cPagesList::~cPagesList() = default;

void cPagesList::Show() {
    cScrollList3D::Show();
    SetModal(true);
}

void cPagesList::Close() {
    cScrollList3D::Close();
    SetModal(false);
}

void cPagesList::InitPaged(cGameObject* listParent, const std::vector<wstring16>& names, const wstring16& selected,
                           const cSceneNode* templateNode) {
    m_pTemplateNode = templateNode;
    Init(listParent, names, selected, false);
}

void cPagesList::SetPages(const std::vector<cGameObject*>& pages) {
    SetItems(pages);
    SetScrollParent(pages.empty() ? nullptr : pages.front()->GetParent());
}

void cPagesList::CollectItems(int nameCount) {
    cUserList::CollectItems(nameCount);
    m_itemsPerPage = static_cast<int>(m_listItems.size());
    // Pages are built at most once, since m_pPagesParent stays set afterwards, and only when the
    // names outnumber the items of the area.
    if (!m_pTemplateNode || m_itemsPerPage == 0 || m_itemsPerPage >= nameCount || m_pPagesParent)
        return;
    cGameObject* listParent = GetListParent();
    m_listBounds = listParent->GetTransform().GetLocalBox();
    auto* clip = new cGameClipRect(kClipName, nullptr);
    clip->GetTransform().SetLocalBox(m_listBounds);
    m_pPagesParent = new cGameObject(kPagesParentName, clip);
    AddPage();
    // The first page is already there, so with 3 items a page 7 names add two more (remaining 7,
    // then 4, stopping at 1), and 6 names add one.
    for (int remaining = nameCount; m_itemsPerPage < remaining; remaining -= m_itemsPerPage)
        AddPage();
    SetPages(m_pages);
    cSceneManager::Instance()->QueueReparent(clip, listParent, cDelegatePtr());
}

void cPagesList::AddPage() {
    cSceneManager* scene = cSceneManager::Instance();
    scene->Lock();
    const int n = static_cast<int>(m_pages.size());
    auto* page = new cGameObject(kPagePrefix + std::to_string(n), m_pPagesParent);
    const float width = m_listBounds.max.x - m_listBounds.min.x;
    page->GetTransform().SetLocalMatrix(MatrixTranslation(width * static_cast<float>(n), 0.0f, 0.0f));
    cGameObject* source = TakePageContent(n);
    // An empty page still takes its place in m_pages, whose size gives the next page's number and
    // x offset.
    if (!source) {
        m_pages.push_back(page);
        scene->Unlock();
        return;
    }
    // The buttons act on the whole list and stay on the list area.
    std::vector<cGameObject*> moved;
    for (cGameObject* child : source->GetChildren())
        if (std::string(child->GetTypeName()) != "button" && child->GetName() != kClipName)
            moved.push_back(child);
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
        (*it)->SetParent(page, false);
        (*it)->Motion().CaptureBasePose(true);
    }
    // Page 0 is made from the live list area, which has to stay; a clone is used up once its
    // children have moved out.
    if (source != GetListParent())
        delete source;
    m_pages.push_back(page);
    scene->Unlock();
}

cGameObject* cPagesList::TakePageContent(int pageIndex) {
    if (pageIndex == 0)
        return GetListParent();
    cGameObject* clone = CreateObjectFromNode(m_pTemplateNode, nullptr);
    if (clone)
        AppendNumberedItems(clone, m_listItems);
    return clone;
}
