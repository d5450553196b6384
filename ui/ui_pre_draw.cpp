#include "ui/ui_pre_draw.h"

#include "platform/scene/application.h"
#include "platform/scene/time.h"
#include "ui/canvas_group_h.h"

void UIPreDraw::Start() {
    StartTask(preDraw());
}

void UIPreDraw::OnDestroy() {
    restore();
}

pf::Task UIPreDraw::preDraw() {
    co_await pf::WaitFrame{};
    co_await pf::WaitFrame{};
    // A run that draws only its last frames has no first opening to smooth, and pages left shown
    // while it waits for a drawn frame would change the run.
    if (pf::Time::frameCount() < pf::Application::renderFromFrame()) {
        _done = true;
        co_return;
    }
    for (const auto& t : m_Targets) {
        CanvasGroupH* g = t.Get();
        if (!g || g->alpha() != 0.f) continue;
        g->SetAlpha(PRE_DRAW_ALPHA);
        _shown.push_back(t);
        ++_preDrawn;
    }
    // The frame the pages are drawn in; with a render interval above 1 the next one that renders.
    for (int i = 0; i < MAX_WAIT_FOR_RENDER; ++i) {
        const bool renders = pf::Application::WillCurrentFrameRender();
        co_await pf::WaitFrame{};
        if (renders) break;
    }
    restore();
}

void UIPreDraw::restore() {
    for (const auto& t : _shown)
        if (CanvasGroupH* g = t.Get(); g && g->alpha() == PRE_DRAW_ALPHA) g->SetAlpha(0.f);
    // Emptied so that a later call from OnDestroy finds nothing to undo.
    _shown.clear();
    _done = true;
}
