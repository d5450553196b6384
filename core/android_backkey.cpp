/*
 * Sends an Escape press to the newest handler on a class-wide stack, or to the quit question when
 * the stack is empty; a positive answer starts a task that quits one frame later.
 */
#include "core/android_backkey.h"

#include "platform/scene/application.h"

#include <algorithm>

#include "platform/input/input.h"

void AndroidBackkey::setCallback(const HCallback<>& cb) {
    if (!cb) return;
    // Pushing A onto A, B gives B, A, so a handler is never stacked twice.
    RemCallback(cb);
    s_callback.push_back(cb);
}

void AndroidBackkey::RemCallback(const HCallback<>& cb) {
    s_callback.erase(std::remove(s_callback.begin(), s_callback.end(), cb), s_callback.end());
}

void AndroidBackkey::Update() {
    if (pf::Input::GetKeyDown(pf::Key::Escape)) OnBackkey();
}

void AndroidBackkey::OnBackkey() {
    if (!s_callback.empty()) {
        // A copy: the handler may well remove itself.
        const HCallback<> top = s_callback.back();
        top();
        return;
    }
    HCallbackExtensions::NullSafe(s_showExitDialog, DialogAnswer(this, &AndroidBackkey::onEndDialog));
}

void AndroidBackkey::onEndDialog(int /*id*/, bool isQuit, bool /*isClosed*/) {
    if (isQuit) StartTask(quitNextFrame());
}

// Being static, the waiting coroutine keeps no pointer to the component.
pf::Task AndroidBackkey::quitNextFrame() {
    co_await pf::WaitFrame{};
    pf::Application::Quit();
}

void AndroidBackkey::ResetForTests() {
    s_callback.clear();
    s_showExitDialog = {};
}
