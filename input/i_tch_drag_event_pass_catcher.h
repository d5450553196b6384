#pragma once
// An object that can take a live touch over from an element inside it (a scroll view taking a
// drag that started on one of its buttons).
namespace pf {
class GameObject;
}

class ITchDragEventPassCatcher {
public:
    virtual ~ITchDragEventPassCatcher() = default;
    // The object that becomes the pointer's press and drag target.
    virtual pf::GameObject* GameObj() = 0;
    virtual bool CanReceivePassTch() = 0;
};
