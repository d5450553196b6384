/*
 * Resolves which content is active and applies its look. Every path to the list runs init() first,
 * and the selection is settled by the first Selected() call, through FindByID and SetSelected. The
 * raw ContSetting pointers kept here belong to m_ContentList, so list and pointers must change
 * together.
 */
#include "contents/content_m.h"

#include "contents/content_json.h"
#include "data/prefs_m.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/post_profile.h"

namespace {

std::string storedID() {
    PrefsM* p = PrefsM::ST();
    return (p && p->Dat) ? p->Dat->LastContID : ContentM::s_fallbackLastContID;
}

void storeID(const std::string& id) {
    if (PrefsM* p = PrefsM::ST(); p && p->Dat)
        p->Dat->LastContID = id;
    else
        ContentM::s_fallbackLastContID = id;
}

}  // namespace

void ContentM::init() {
    if (_inited) return;
    _inited = true;
    if (!m_ContentList) m_ContentList = std::shared_ptr<ContentPackList>(LoadBuiltinContentPackList());
    if (m_ContentList->GetAllContSettings().empty())
        m_ContentList = std::shared_ptr<ContentPackList>(MakeFallbackContentPackList());
    _contList = m_ContentList->GetAllContSettings();
}

const std::vector<ContSetting*>& ContentM::ContList() {
    init();
    return _contList;
}

ContSetting* ContentM::FindByID(const std::string& id) {
    for (ContSetting* c : ContList())
        if (c->ID() == id) return c;
    return nullptr;
}

// The stored id goes through SetSelected with remembering on, so when it names no content, the
// first content's id replaces it in the preferences.
ContSetting* ContentM::Selected() {
    if (_selected) return _selected;
    if (ContSetting* run = s_runContID.empty() ? nullptr : FindByID(s_runContID))
        SetSelected(run, /*remember=*/false);
    else
        SetSelected(FindByID(storedID()));
    return _selected;
}

void ContentM::SetSelected(ContSetting* v, bool remember) {
    init();
    if (!v) v = _contList.empty() ? nullptr : _contList.front();
    // Choosing the active content again stores nothing and doesn't repeat Preparation.
    if (!v || v == _selected) return;
    _selected = v;
    if (remember && m_ContentList->GetPackContains(v)) storeID(v->ID());
    _selected->Preparation(m_PostProcess.get(), m_Cam.Get());
}

void ContentM::SetContentList(std::shared_ptr<ContentPackList> list) {
    m_ContentList = std::move(list);
    _inited = false;
    // The old list may have owned this record, so the pointer is dropped before init() collects
    // the new ones.
    _selected = nullptr;
    _contList.clear();
    init();
}
