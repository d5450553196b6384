#pragma once
// ContentM: the scene's content manager. Holds the flat list of all contents (pack by pack), knows
// the selected one, remembers it in the preferences (LastContID) and applies its look-wide values
// (post-processing profile, camera background) when the selection changes.
//
// The selection is resolved lazily by the first reader of Selected(), from the run's choice
// (s_runContID, not stored) or else the stored id; an id that names no content selects the first
// content. When no pack list is set the shipped one is
// loaded, and when that is missing or empty a single default content stands in, so Selected()
// never gives null once initialised.
//
// EvtContentPicked is raised when the user picks a content (ContSetting::Selected): the particle
// generator refills the box and the draw-quality manager holds its checks for 4 s.
// Main thread only.
#include "contents/cont_setting.h"
#include "contents/content_pack_list.h"
#include "core/h_callback.h"
#include "core/ston_base.h"
#include "platform/scene/object.h"

#include <memory>
#include <string>
#include <vector>

namespace pf {
class Camera;
struct PostProfile;
}  // namespace pf

class ContentM : public StonBehaviour<ContentM> {
public:
    std::shared_ptr<pf::PostProfile> m_PostProcess;
    pf::Handle<pf::Camera> m_Cam;
    std::shared_ptr<ContentPackList> m_ContentList;

    static inline HEvent<> EvtContentPicked;
    static void RaiseContentPicked() { EvtContentPicked.Invoke(); }

    ContSetting* Selected();
    // `remember` false selects without storing the id (a look chosen for one run only).
    void SetSelected(ContSetting* v, bool remember = true);
    const std::vector<ContSetting*>& ContList();
    ContSetting* FindByID(const std::string& id);
    // Replaces the pack list (the scene builder, tests); the selection is resolved again on the
    // next read.
    void SetContentList(std::shared_ptr<ContentPackList> list);

    // The stored id used when no preferences manager exists (tests, tools).
    static inline std::string s_fallbackLastContID;
    // A content shown first in this run without replacing the stored choice; it wins over the
    // stored id when it names a content. Picking a look in the menu still stores that one.
    static inline std::string s_runContID;

protected:
    void initedSton() override { init(); }
    void Created_Ston() override {}
    void Enabled_Ston() override { init(); }
    void Destroyed_Ston() override {}

private:
    void init();

    ContSetting* _selected = nullptr;
    std::vector<ContSetting*> _contList;
    bool _inited = false;
};
