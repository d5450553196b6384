#include "platform/ui/canvas_group.h"

#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"

#include <vector>

namespace pf {
namespace {

// One scratch list per nesting level, so a report started from inside a handler does not
// overwrite the list its caller is still walking. Lists keep their capacity: warm reports
// allocate nothing.
std::vector<std::vector<ICanvasGroupChangedHandler*>>& Scratch() {
    static std::vector<std::vector<ICanvasGroupChangedHandler*>> levels;
    return levels;
}
int& Depth() {
    static int depth = 0;
    return depth;
}

void NotifyObject(GameObject* go) {
    auto& levels = Scratch();
    const int level = Depth()++;
    if (static_cast<int>(levels.size()) <= level) levels.resize(level + 1);
    {
        std::vector<ICanvasGroupChangedHandler*>& list = levels[level];
        go->GetComponents<ICanvasGroupChangedHandler>(list);
    }
    // Index again on each step: a nested report may grow `levels` and move the inner vectors.
    for (size_t i = 0; i < levels[level].size(); ++i) {
        ICanvasGroupChangedHandler* h = levels[level][i];
        auto* c = dynamic_cast<Component*>(h);
        if (c && IsAlive(c) && c->isActiveAndEnabled()) h->OnCanvasGroupChanged();
    }
    levels[level].clear();
    --Depth();
}

void NotifyTree(Transform* t) {
    GameObject* go = t->gameObject();
    if (!go || !go->activeInHierarchy()) return;
    NotifyObject(go);
    // Children are read by index each step: a handler may reorder or add children meanwhile.
    for (int i = 0; i < t->childCount(); ++i) NotifyTree(t->GetChild(i));
}

}  // namespace

void NotifyCanvasGroupChanged(GameObject* root) {
    if (root && IsAlive(root)) NotifyTree(root->transform());
}

void CanvasGroup::SetAlpha(float a) {
    if (a == _alpha) return;
    _alpha = a;
    if (isActiveAndEnabled()) NotifyCanvasGroupChanged(gameObject());
}

void CanvasGroup::SetBlocksRaycasts(bool on) {
    if (on == _blocksRaycasts) return;
    _blocksRaycasts = on;
    if (isActiveAndEnabled()) NotifyCanvasGroupChanged(gameObject());
}

void CanvasGroup::SetInteractable(bool on) {
    if (on == _interactable) return;
    _interactable = on;
    if (isActiveAndEnabled()) NotifyCanvasGroupChanged(gameObject());
}

void CanvasGroup::OnEnable() { NotifyCanvasGroupChanged(gameObject()); }
void CanvasGroup::OnDisable() {
    // Deactivating the object itself needs no report: nothing below it is visible any more.
    if (gameObject()->activeInHierarchy()) NotifyCanvasGroupChanged(gameObject());
}

float GroupAlphaOf(Transform* t) {
    float a = 1.f;
    for (; t; t = t->parent()) {
        auto* g = t->gameObject()->GetComponent<CanvasGroup>();
        if (g && g->isActiveAndEnabled()) a *= g->alpha();
    }
    return a;
}

bool GroupsAllowRaycast(Transform* t) {
    for (; t; t = t->parent()) {
        auto* g = t->gameObject()->GetComponent<CanvasGroup>();
        if (g && g->isActiveAndEnabled() && !g->blocksRaycasts()) return false;
    }
    return true;
}

}  // namespace pf
