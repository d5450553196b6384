#pragma once
// AndroidBackkey: the phone's back key (Escape on desktop). Menus push a handler while they are
// shown (setCallback) and remove it when hidden (RemCallback); a back-key press runs only the
// handler pushed last. With no handler the app asks whether to quit: s_showExitDialog shows that
// question (the dialog manager installs it) and routes the answer to onEndDialog; a positive answer
// quits the app one frame later. Until a dialog manager is there, a press with no handler does
// nothing.
// Lives on the persistent manager object. Class-wide state; main thread only.
#include "core/h_callback.h"
#include "platform/scene/component.h"

#include <vector>

class AndroidBackkey : public pf::Component {
public:
    // The answer callback of the quit question: (dialog id, positive, closed by the app).
    using DialogAnswer = HCallback<int, bool, bool>;

    // Pushes cb (moving it to the top when it is already there).
    static void setCallback(const HCallback<>& cb);
    // Removes cb wherever it is.
    static void RemCallback(const HCallback<>& cb);
    static const std::vector<HCallback<>>& callbacks() { return s_callback; }

    // Shows the quit question and answers through the given callback; none: no question.
    static inline HCallback<DialogAnswer> s_showExitDialog;

    // Runs what a back-key press runs (Update calls it on the key's down frame).
    void OnBackkey();
    // The quit question's answer.
    void onEndDialog(int id, bool isQuit, bool isClosed);

    static void ResetForTests();

protected:
    void Update() override;

private:
    static pf::Task quitNextFrame();

    static inline std::vector<HCallback<>> s_callback;  // a stack: the back is the top
};
