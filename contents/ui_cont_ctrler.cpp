/*
 * Builds the content menu from the pack list and keeps its selection marks in step with ContentM.
 * A rebuild runs downwards: the controller matches its sections to the packs, each section matches
 * its buttons to the pack's contents, and each button fills in its picture, name and mark. A tap
 * runs the other way: the button picks its content, then has the controller refresh the marks and
 * move the scroll focus. Sections and buttons point into the pack list, so they rely on it staying
 * alive and unchanged between rebuilds.
 */
#include "contents/ui_cont_ctrler.h"

#include "platform/ui/text.h"

#include "ads/ad_m.h"
#include "contents/content_m.h"
#include "contents/content_pack_list.h"
#include "contents/h_scroll_rect.h"
#include "core/useful.h"
#include "platform/gfx/gfx_device.h"
#include "platform/gfx/image.h"
#include "platform/gfx/texture.h"
#include "platform/scene/game_object.h"
#include "platform/scene/rect_transform.h"
#include "platform/storage/resources.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_image.h"
#include "ui/localize_text.h"
#include "ui/menu_text.h"
#include "ui/ui_swap_contents.h"
#include "ui/ui_toggle_show.h"

#include <map>

namespace {

// Thumbnails by resource name, loaded once; a failed load is remembered as null.
std::shared_ptr<pf::Texture> ThumbTexture(const std::string& name) {
    static std::map<std::string, std::shared_ptr<pf::Texture>> cache;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    if (!pf::GfxDevice::current()) return nullptr;  // no pictures in this run; try again later
    std::shared_ptr<pf::Texture> tex;
    if (auto bytes = pf::Resources::LoadBytes(name)) {
        if (auto img = pf::LoadImageMemory(*bytes)) tex = pf::Texture::FromImage(*img);
    }
    cache[name] = tex;
    return tex;
}

// Makes `list` hold exactly `n` live entries: builds more with `make`, destroys surplus ones from
// the end.
template <class T, class Make>
void MatchCount(std::vector<pf::Handle<T>>& list, size_t n, Make make) {
    // Dead handles go first so that size() counts live objects. With three entries, one of them
    // dead, and n = 4, two remain and two are built.
    std::erase_if(list, [](const pf::Handle<T>& h) { return h.Get() == nullptr; });
    while (list.size() < n) {
        T* made = make();
        // Without a template, or when it builds nothing, the loop would never end. The list then
        // stays shorter than n, so callers loop over its own size.
        if (!made) break;
        list.emplace_back(made);
    }
    while (list.size() > n) {
        pf::GameObject* go = list.back().Get()->gameObject();
        Useful::DestroyObj(go);
        list.pop_back();
    }
}

}  // namespace

// ---- UIContBtn -----------------------------------------------------------------------------------

bool UIContBtn::HasThumb(const ContSetting* cont) {
    // Only the presence of the resource is checked. A picture that exists but can't be decoded
    // still counts, and its button gets a null texture.
    return cont && !cont->m_ThumbImg.empty() && pf::Resources::Find(cont->m_ThumbImg).has_value();
}

void UIContBtn::Rebuild(ContSetting* cont, const PackClass* pack) {
    _cont = cont;
    _pack = pack;
    if (!_rectTra.Get()) _rectTra = gameObject()->rectTransform();
    if (pf::UIImage* thumb = m_Thumb.Get()) {
        const bool has = HasThumb(cont);
        // Buttons are reused for other contents, so one without a picture hides the image instead
        // of showing the previous one.
        thumb->gameObject()->SetActive(has);
        if (has) thumb->SetTexture(ThumbTexture(cont->m_ThumbImg));
    }
    if (pf::Graphic* circle = m_Circle.Get()) circle->gameObject()->SetActive(true);
    if (LocalizeText* name = m_NameLocalize.Get()) {
        // A key the table lacks keeps the label's text: the id, not a clone's old name.
        if (auto* t = name->gameObject()->GetComponent<pf::Text>())
            t->SetText(cont ? cont->ID() : std::string());
        name->SetLKeyAndApply(cont ? "Cont.Name." + cont->ID() : std::string());
    }
    ChangeFig(false);
}

void UIContBtn::ChangeFig(bool isAnim) {
    ContentM* cm = ContentM::ST();
    // Selected() may be the call that first resolves the selection, which also applies that
    // content's look.
    const bool selected = _cont && cm && cm->Selected() == _cont;
    if (UIToggleShow* mark = m_SelectedMarkGrp.Get()) mark->set(selected, isAnim);
}

void UIContBtn::BtnPressed() {
    if (!_cont) return;
    ContentM* cm = ContentM::ST();
    // Tapping the look already in use picks nothing: the menu only swaps back, and AdM is told of
    // a closed menu, not a changed look.
    if (cm && cm->Selected() == _cont) {
        if (UISwapContents* swap = m_Swap.Get()) swap->SetContent0(true);
        AdM::NotifyMenuClosedByBtn();
        return;
    }
    // The pick comes before ChangedSelected, because the marks are drawn from the manager's
    // current selection.
    _cont->Selected();
    if (UIContCtrler* c = m_Ctrler.Get()) c->ChangedSelected(this);
    if (UISwapContents* swap = m_Swap.Get()) swap->SetContent0(true);
    AdM::NotifyChangedLook();
}

// ---- UIContPack ----------------------------------------------------------------------------------

const std::string* UIContPack::PackID() const {
    return _pack ? &_pack->PackID : nullptr;
}

void UIContPack::findButtons() {
    // The search runs once. Buttons built later are added by MatchCount, and a second search would
    // list them twice.
    if (_btnsFound) return;
    _btnsFound = true;
    pf::RectTransform* pallet = m_Pallet.Get();
    if (!pallet) return;
    std::vector<UIContBtn*> found;
    pallet->gameObject()->GetComponentsInChildren(found, true);
    for (UIContBtn* b : found) _btnList.emplace_back(b);
}

void UIContPack::Rebuild(const PackClass* pack) {
    _pack = pack;
    SetLabelKey(m_PackNameLocalize.Get(), pack ? pack->LocalizeID() : "");
    findButtons();
    // A null pack counts as zero contents, so all its buttons are destroyed and the loop below
    // never reads through the null pointer.
    const size_t n = pack ? pack->ContentList.size() : 0;
    MatchCount(_btnList, n,
               [this]() -> UIContBtn* { return m_BtnTemplate ? m_BtnTemplate(*this) : nullptr; });
    // MatchCount leaves at most n buttons, so i is always a valid index into ContentList.
    for (size_t i = 0; i < _btnList.size(); ++i) {
        if (UIContBtn* b = _btnList[i].Get()) b->Rebuild(pack->ContentList[i].Content, pack);
    }
    if (m_Layout) m_Layout(*this);
}

// ---- UIContCtrler --------------------------------------------------------------------------------

void UIContCtrler::findParts() {
    if (_partsFound) return;
    _partsFound = true;
    _scrollView = gameObject()->GetComponentInParent<HScrollRect>(true);
    std::vector<UIContPack*> found;
    gameObject()->GetComponentsInChildren(found, true);
    for (UIContPack* p : found) _packUIs.emplace_back(p);
}

void UIContCtrler::rebuildView() {
    findParts();
    // Without a list of its own the menu shows the content manager's (resolved on first use).
    if (!m_ContentList) {
        if (ContentM* cm = ContentM::ST()) {
            // Called for its side effect: it makes the manager load its list, so that
            // m_ContentList is set when it is shared on the next line.
            cm->ContList();
            m_ContentList = cm->m_ContentList;
        }
    }
    static const std::vector<PackClass> kNone;
    // Bound by reference, since sections and buttons keep pointers to these PackClass elements; a
    // local copy would leave them dangling.
    const std::vector<PackClass>& packs = m_ContentList ? m_ContentList->PackList : kNone;
    MatchCount(_packUIs, packs.size(),
               [this]() -> UIContPack* { return m_PackTemplate ? m_PackTemplate(*this) : nullptr; });
    // The flat list is gathered again from the sections, as the rebuild may have destroyed or
    // added buttons.
    _btnList.clear();
    for (size_t i = 0; i < _packUIs.size(); ++i) {
        UIContPack* p = _packUIs[i].Get();
        if (!p) continue;
        p->Rebuild(&packs[i]);
        for (const auto& b : p->BtnUIs()) _btnList.push_back(b);
    }
    if (m_Layout) m_Layout(*this);
    HScrollRect* view = _scrollView.Get();
    if (!view) return;
    ContentM* cm = ContentM::ST();
    ContSetting* selected = cm ? cm->Selected() : nullptr;
    // Cleared first, so a selection that no button shows leaves no old target behind. A content
    // listed in two packs focuses its first button.
    view->m_FocusTarget = nullptr;
    for (const auto& h : _btnList) {
        UIContBtn* b = h.Get();
        if (b && selected && b->Content() == selected) {
            view->m_FocusTarget = b->RectTra();
            break;
        }
    }
}

// Every button is refreshed, not just the tapped one, so the previous look loses its mark in the
// same pass.
void UIContCtrler::ChangedSelected(UIContBtn* selected) {
    for (const auto& h : _btnList)
        if (UIContBtn* b = h.Get()) b->ChangeFig(true);
    if (HScrollRect* view = _scrollView.Get()) view->m_FocusTarget = selected ? selected->RectTra() : nullptr;
}
