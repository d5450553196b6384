#pragma once
// DialogM: alert dialogs built from localization keys, shown through the dialog plug-in, with the
// answer routed back to the caller's callback.
//
// Texts of a dialog named <key>: "Dlog.<key>.Ttl" (optional), ".Msg" (required: without it nothing
// is shown and 0 is returned), ".Btn" for one button (else the text of "Dlog.OK.Btn"), ".BtnY" and
// ".BtnN" for two. Showing closes every open dialog first. Every shown dialog ends with exactly
// one callback call: (id, true, false) answered positively, (id, false, false) negatively,
// (id, false, true) closed by the app (Close, CloseAll, the app going to the background).
//
// The one instance lives on its own persistent object "DialogM", made by the first ST(); the
// plug-in's answers arrive as messages to that object by name. The haptic of a dialog goes
// through s_notification, which the haptic manager fills (unset: no haptic).
// Main thread only.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/h_callback.h"
#include "platform/scene/component.h"

class DialogM : public pf::Component {
public:
    enum class Hap : int { Ok = 0, Warn = 1, Fail = 2, None = 3 };
    // (dialog id, positive, closed by the app)
    using Answer = HCallback<int, bool, bool>;

    static DialogM* ST();

    int Show1Btn(std::string_view key, Hap haptic, Answer cb = {});
    int Show1Btn(std::string_view ttlkey, std::string_view msgKey, Hap haptic, Answer cb = {});
    int Show1BtnFmt(std::string_view key, Hap haptic, Answer cb, const std::vector<std::string>& obj);
    int Show2Btn(std::string_view key, Hap haptic, Answer cb = {});
    int Show2BtnFmt(std::string_view key, Hap haptic, Answer cb, const std::vector<std::string>& obj);
    void Close(int id);
    void CloseAll();
    void OnSubmit(const std::string& idStr);
    void OnCancel(const std::string& idStr);

    int openCount() const { return static_cast<int>(_callbackDic.size()); }

    // The notification haptic: 0 success, 1 warning, 2 error (the haptic manager's kinds).
    static inline void (*s_notification)(int type) = nullptr;

    // Lets the back key ask whether to quit (the "Exit" dialog) through this manager.
    static void InstallBackkeyDialog();

protected:
    void Awake() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    struct Texts {
        std::optional<std::string> title, message, positive, negative;
    };
    int show(Hap haptic, Texts t, Answer cb);
    void answer(const std::string& idStr, bool positive);

    std::map<int, Answer> _callbackDic;
};

// The one-button "no network" dialog, with the warning haptic.
struct DialogNoNetwork {
    static void Show();
};
