#pragma once
// The content menu: every pack of the content list is a section titled with the pack's localized
// name, every content of a pack a button with its thumbnail. The active look wears an animated
// selection mark and is kept in view through the scroll view's focus target.
//
//   UIContCtrler  on the menu; rebuilds the sections each time the menu is enabled or shown
//   UIContPack    one section: its title label and the container (m_Pallet) of its buttons
//   UIContBtn     one content button: thumbnail, ring, selection mark; a tap picks the look
//
// Sections and buttons come from templates: the authored layout holds at least one section with
// one button, and more are made by the template builders (the scene layer has no object cloning,
// so a template is the function that builds one). Clones are kept and reused; the number of
// objects changes only when the content list does. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/object.h"
#include "ui/ui_child_h.h"

namespace pf {
class GameObject;
class Graphic;
class RectTransform;
class UIImage;
}  // namespace pf
class ContentPackList;
class ContSetting;
class HScrollRect;
class LocalizeText;
class LocalizeText;
class UIContBtn;
class UIContCtrler;
class UIToggleShow;
class UISwapContents;
struct PackClass;

class UIContBtn : public UIChildH {
public:
    pf::Handle<pf::UIImage> m_Thumb;
    pf::Handle<pf::Graphic> m_Circle;
    pf::Handle<UIToggleShow> m_SelectedMarkGrp;
    pf::Handle<UISwapContents> m_Swap;
    pf::Handle<UIContCtrler> m_Ctrler;
    // The look's name under the thumbnail: the text of "Cont.Name." + its id, or the id itself
    // where the table has no such key (optional).
    pf::Handle<LocalizeText> m_NameLocalize;

    void Rebuild(ContSetting* cont, const PackClass* pack);
    void ChangeFig(bool isAnim);
    void BtnPressed();
    ContSetting* Content() const { return _cont; }
    pf::RectTransform* RectTra() const { return _rectTra.Get(); }
    // A content has a thumbnail when its image resource exists; the picture itself is loaded
    // once per name when a GL device is there (without one the image stays blank).
    static bool HasThumb(const ContSetting* cont);

protected:
    void OnEnableUI() override {}
    void OnDisableUI() override {}
    void OnShowed() override {}
    void OnHided() override {}

private:
    ContSetting* _cont = nullptr;  // owned by the pack list, which outlives the menu
    const PackClass* _pack = nullptr;
    pf::Handle<pf::RectTransform> _rectTra;
};

class UIContPack : public UIChildH {
public:
    pf::Handle<LocalizeText> m_PackNameLocalize;
    pf::Handle<pf::RectTransform> m_Pallet;
    pf::Handle<UIContCtrler> m_Ctrler;
    // Builds one more button under m_Pallet (the button template).
    std::function<UIContBtn*(UIContPack&)> m_BtnTemplate;

    void Rebuild(const PackClass* pack);
    const std::string* PackID() const;
    const std::vector<pf::Handle<UIContBtn>>& BtnUIs() const { return _btnList; }
    // Lays the buttons out after a rebuild (the scene's layout; unset: leave them as they are).
    std::function<void(UIContPack&)> m_Layout;

protected:
    void OnEnableUI() override {}
    void OnDisableUI() override {}
    void OnShowed() override {}
    void OnHided() override {}

private:
    void findButtons();
    const PackClass* _pack = nullptr;
    std::vector<pf::Handle<UIContBtn>> _btnList;
    bool _btnsFound = false;
};

class UIContCtrler : public UIChildH {
public:
    std::shared_ptr<ContentPackList> m_ContentList;
    // Builds one more section after the last one (the section template).
    std::function<UIContPack*(UIContCtrler&)> m_PackTemplate;
    // Lays the sections out after a rebuild (the scene's layout; unset: leave them as they are).
    std::function<void(UIContCtrler&)> m_Layout;

    void ChangedSelected(UIContBtn* selected);
    void rebuildView();
    const std::vector<pf::Handle<UIContPack>>& PackUIs() const { return _packUIs; }
    const std::vector<pf::Handle<UIContBtn>>& BtnList() const { return _btnList; }
    HScrollRect* scrollView() const { return _scrollView.Get(); }

protected:
    void OnEnableUI() override { rebuildView(); }
    void OnDisableUI() override {}
    void OnShowed() override { rebuildView(); }
    void OnHided() override {}

private:
    void findParts();
    std::vector<pf::Handle<UIContBtn>> _btnList;
    pf::Handle<HScrollRect> _scrollView;
    std::vector<pf::Handle<UIContPack>> _packUIs;
    bool _partsFound = false;
};
