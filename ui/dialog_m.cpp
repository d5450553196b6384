/*
 * Turns a localization key into the texts of a native alert, shows it through the dialog plug-in
 * and keeps the caller's callback in a map under the plug-in's id. The Show methods only gather
 * texts and all meet in show(). A user's answer comes back as a message through deliver() to
 * answer(), while Close() ends a dialog from the app's side. Both paths remove the map entry
 * before calling back, so the first one wins and a later one finds nothing.
 */
#include "ui/dialog_m.h"

#include <charconv>

#include "core/android_backkey.h"
#include "data/localize_m.h"
#include "platform/native/dialog_plugin.h"
#include "platform/scene/game_object.h"

namespace {

constexpr std::string_view OBJECT_NAME = "DialogM";
pf::Handle<DialogM> s_ston;

// A missing manager looks the same as a missing key; for the message text, that makes show()
// return 0.
std::optional<std::string> text(std::string_view key) {
    LocalizeM* lm = LocalizeM::ST();
    return lm ? lm->Get(key) : std::nullopt;
}

// For example, "Exit" and ".Msg" give "Dlog.Exit.Msg".
std::string dlogKey(std::string_view key, std::string_view part) {
    return "Dlog." + std::string(key) + std::string(part);
}

std::optional<std::string> formatted(std::string_view key, const std::vector<std::string>& obj) {
    LocalizeM* lm = LocalizeM::ST();
    return lm ? lm->Fmat(dlogKey(key, ".Msg"), obj) : std::nullopt;
}

// Routes the plug-in's answer messages to the named object, as a message send would.
void deliver(const std::string& object, const std::string& method, const std::string& arg) {
    pf::GameObject* go = pf::GameObject::Find(object);
    DialogM* dm = go ? go->GetComponent<DialogM>() : nullptr;
    if (!dm) return;
    if (method == "OnSubmit")
        dm->OnSubmit(arg);
    else if (method == "OnCancel")
        dm->OnCancel(arg);
}

void showExitDialog(AndroidBackkey::DialogAnswer cb) {
    if (DialogM* dm = DialogM::ST()) dm->Show2Btn("Exit", DialogM::Hap::Warn, cb);
}

}  // namespace

DialogM* DialogM::ST() {
    if (DialogM* d = s_ston.Get()) return d;
    pf::GameObject* go = pf::GameObject::Create(std::string(OBJECT_NAME));
    pf::GameObject::DontDestroyOnLoad(go);
    s_ston = go->AddComponent<DialogM>();
    return s_ston.Get();
}

void DialogM::InstallBackkeyDialog() {
    AndroidBackkey::s_showExitDialog = HCallback<AndroidBackkey::DialogAnswer>(&showExitDialog);
}

void DialogM::Awake() {
    pf::DialogPlugin::SetMessageSink(&deliver);
}

void DialogM::OnDestroy() {
    // No callbacks: the callers may be gone too.
    _callbackDic.clear();
    // Only the registered instance clears the handle, so destroying another DialogM leaves it in
    // place.
    if (s_ston.id() == GetInstanceID()) s_ston.Reset();
}

void DialogM::OnApplicationPause(bool paused) {
    if (paused) CloseAll();
}

int DialogM::Show1Btn(std::string_view key, Hap haptic, Answer cb) {
    return Show1Btn(key, key, haptic, std::move(cb));
}

// ttlkey supplies the title and the button, msgKey only the message, so several messages can share
// one title.
int DialogM::Show1Btn(std::string_view ttlkey, std::string_view msgKey, Hap haptic, Answer cb) {
    auto btn = text(dlogKey(ttlkey, ".Btn"));
    if (!btn) btn = text("Dlog.OK.Btn");
    return show(haptic, {text(dlogKey(ttlkey, ".Ttl")), text(dlogKey(msgKey, ".Msg")), btn, std::nullopt},
                std::move(cb));
}

int DialogM::Show1BtnFmt(std::string_view key, Hap haptic, Answer cb, const std::vector<std::string>& obj) {
    auto btn = text(dlogKey(key, ".Btn"));
    if (!btn) btn = text("Dlog.OK.Btn");
    return show(haptic, {text(dlogKey(key, ".Ttl")), formatted(key, obj), btn, std::nullopt}, std::move(cb));
}

int DialogM::Show2Btn(std::string_view key, Hap haptic, Answer cb) {
    return show(haptic,
                {text(dlogKey(key, ".Ttl")), text(dlogKey(key, ".Msg")), text(dlogKey(key, ".BtnY")),
                 text(dlogKey(key, ".BtnN"))},
                std::move(cb));
}

int DialogM::Show2BtnFmt(std::string_view key, Hap haptic, Answer cb, const std::vector<std::string>& obj) {
    return show(haptic,
                {text(dlogKey(key, ".Ttl")), formatted(key, obj), text(dlogKey(key, ".BtnY")),
                 text(dlogKey(key, ".BtnN"))},
                std::move(cb));
}

int DialogM::show(Hap haptic, Texts t, Answer cb) {
    if (haptic != Hap::None && s_notification) s_notification(static_cast<int>(haptic));
    if (!t.message || t.message->empty()) return 0;
    CloseAll();
    const int id = pf::DialogPlugin::ShowDialog(t.title, t.message, t.positive, t.negative);
    // Without a positive id nothing is stored, so the callback is not called and the caller sees
    // only the 0.
    if (id <= 0) return 0;
    _callbackDic[id] = std::move(cb);
    return id;
}

void DialogM::Close(int id) {
    if (id <= 0) return;
    auto it = _callbackDic.find(id);
    if (it == _callbackDic.end()) return;
    // Copied and erased before the call, because the callback may show another dialog: that runs
    // CloseAll(), which would find this entry again and call it twice.
    const Answer cb = it->second;
    _callbackDic.erase(it);
    pf::DialogPlugin::CloseDialog(id);
    HCallbackExtensions::NullSafe(cb, id, false, true);
}

void DialogM::CloseAll() {
    // Ascending ids; a callback may open a new dialog, so take the ids first.
    std::vector<int> ids;
    for (const auto& [id, cb] : _callbackDic) ids.push_back(id);
    // An id already ended by an earlier callback is no longer in the map, so Close() skips it.
    for (const int id : ids) Close(id);
}

void DialogM::OnSubmit(const std::string& idStr) {
    answer(idStr, true);
}

void DialogM::OnCancel(const std::string& idStr) {
    answer(idStr, false);
}

void DialogM::answer(const std::string& idStr, bool positive) {
    int id = 0;
    const auto r = std::from_chars(idStr.data(), idStr.data() + idStr.size(), id);
    // The whole string must be one number that fits an int: "12" passes, while "12x" and an empty
    // string are dropped.
    if (r.ec != std::errc() || r.ptr != idStr.data() + idStr.size()) return;
    auto it = _callbackDic.find(id);
    // An answer arriving after Close() removed the id stops here, which keeps it to one callback
    // per dialog.
    if (it == _callbackDic.end()) return;
    const Answer cb = it->second;
    _callbackDic.erase(it);
    HCallbackExtensions::NullSafe(cb, id, positive, false);
}

void DialogNoNetwork::Show() {
    if (DialogM* dm = DialogM::ST()) dm->Show1Btn("NoNet", DialogM::Hap::Warn);
}
