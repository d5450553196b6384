#pragma once
// The alert dialog plug-in, as the app calls it: ShowDialog(title, message, positive, negative)
// shows a modal alert and returns its id (> 0); CloseDialog(id) removes it. When the user answers,
// the plug-in sends a message to the object named "DialogM": method "OnSubmit" for the positive
// button, "OnCancel" for the negative one (and for Escape, the back key), with the id as decimal
// text. Either button text may be none; a one-button alert passes none as the negative text.
//
// On a desktop the alert is an in-app modal drawn with the UI toolkit over everything (the fluid
// keeps running behind it): a dimmed backdrop that takes every touch, a panel with the title, the
// message and one or two buttons; Enter presses the positive button, Escape the negative one (or
// the only one). A key the modal answered is used up, so nothing else sees it in that frame.
// Answers are delivered in the PreUpdate phase, on the main thread, between frames' updates.
//
// Messages go to the sink the app installs (SetMessageSink); the app routes them to the object by
// name. Main thread only.
#include <functional>
#include <optional>
#include <string>

namespace pf {

struct DialogView {
    int id = 0;
    std::optional<std::string> title, message, positive, negative;
};

class DialogPlugin {
public:
    using MessageSink =
        std::function<void(const std::string& object, const std::string& method, const std::string& arg)>;

    static int ShowDialog(const std::optional<std::string>& title, const std::optional<std::string>& message,
                          const std::optional<std::string>& positive,
                          const std::optional<std::string>& negative);
    static void CloseDialog(int id);
    static void SetMessageSink(MessageSink sink);

    // The alert on screen, if any (tests, scripts, screenshots).
    static const DialogView* Current();
    // Presses a button of the alert on screen as the user would (the scripted answerer).
    static void Press(bool positive);
    // Drops every alert and the sink without answering (engine shutdown, tests).
    static void Reset();

    // The drawing of the alert: the desktop modal by default. A backend shows and hides views and
    // reports presses through Press.
    struct Backend {
        std::function<void(const DialogView&)> show;
        std::function<void()> hide;
    };
    static void SetBackend(Backend b);
    static Backend DesktopBackend();
};

}  // namespace pf
