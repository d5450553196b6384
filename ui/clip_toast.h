#pragma once
// ClipToast: a short note near the top of the screen naming the clip F9 just saved (or a cross
// when it could not be written), shown over everything for SHOW_SEC and faded out on real time.
// Built on the main UI canvas, last, so it draws on top; touches pass through it. Main thread.
#include "platform/scene/component.h"
#include "platform/scene/object.h"

#include <string>

namespace pf {
class CanvasGroup;
class GameObject;
class Text;
}  // namespace pf

class ClipToast : public pf::Component {
public:
    static constexpr float SHOW_SEC = 3.f;
    static constexpr float FADE_SEC = 0.6f;

    // Shows `text` on the toast of the main canvas; nothing when there is none.
    static void Show(const std::string& text);
    static ClipToast* Current() { return s_toast.Get(); }

    pf::Handle<pf::Text> m_Label;
    pf::Handle<pf::CanvasGroup> m_Group;

protected:
    void Awake() override { s_toast = this; }
    void OnDestroy() override;

private:
    void show(const std::string& text);
    static inline pf::Handle<ClipToast> s_toast;
};

ClipToast* BuildClipToast(pf::GameObject* canvas);
