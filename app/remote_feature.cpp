/*
 * Carries the remote-data options from the command line to the downloader, the texts and the main
 * scene. Parsing fills one shared RemoteOptions; StartRemote then copies it into the static
 * settings of Downloader and LocalizeM and registers an extension of the main scene. When that
 * scene is built, the extension attaches the update and review prompts and, if asked for, a start
 * dialog. The start-up hook therefore has to run after parsing.
 */
#include "app/remote_feature.h"

#include <CLI/CLI.hpp>

#include <string>

#include "app/scenes/main_scene.h"
#include "contents/content_m.h"
#include "core/android_backkey.h"
#include "data/app_setting_m.h"
#include "data/downloader.h"
#include "data/localize_m.h"
#include "data/store_prompts.h"
#include "platform/native/dialog_plugin.h"
#include "platform/net/http.h"
#include "platform/scene/game_object.h"
#include "platform/ui/font.h"
#include "slosh/build_settings.h"
#include "ui/dialog_m.h"

namespace {

struct RemoteOptions {
    std::string sheetHost = slosh::build::kSheetHost;
    std::string lang;
    std::string dialog;  // shown when the main scene starts (pictures of the dialogs)
};

// CLI11 holds references to these fields between AddRemoteOptions and parsing, and the hooks read
// them later still, so they live in a static object that outlasts those calls.
RemoteOptions& Options() {
    static RemoteOptions o;
    return o;
}

// Shows the dialog named by --dialog in the main scene's first frame.
class DialogOnStart : public pf::Component {
public:
    // Filled in after AddComponent has returned, which is early enough because it is read in Start
    // and not in Awake.
    std::string name;

protected:
    void Start() override {
        DialogM* dm = DialogM::ST();
        if (!dm) return;
        // The last branch takes whatever name is left, which the option's check limits to Exit.
        // Without an AndroidBackkey in the scene it shows nothing.
        if (name == "NoNet")
            DialogNoNetwork::Show();
        else if (name == "PlzUpdate")
            dm->Show2BtnFmt(name, DialogM::Hap::Warn, {}, {newestVersion()});
        else if (name == "Review")
            dm->Show2Btn(name, DialogM::Hap::None);
        else if (auto* backkey = pf::FindObjectOfType<AndroidBackkey>())
            backkey->OnBackkey();  // the quit question, answered as the back key's
    }

private:
    // Falls back to 1.0.0 while no remote settings are loaded, so the dialog's text still has a
    // version to show.
    static std::string newestVersion() {
        AppSettingM* m = AppSettingM::ST();
        return m && m->Dat ? m->Dat->Update.NewestVer : std::string("1.0.0");
    }
};

void AddPromptsToMainScene(pf::GameObject* root) {
    root->AddComponent<PlzUpdate>();
    auto* review = root->AddComponent<ReviewM>();
    review->SetEventSource(&ContentM::EvtContentPicked);
    // The option stays set for the whole run, so a main scene that is built again shows the dialog
    // again.
    if (!Options().dialog.empty()) root->AddComponent<DialogOnStart>()->name = Options().dialog;
}

// Every label draws with the glyph forms of the current language (Han characters differ between
// Japanese, Chinese and Korean).
void SelectFontOfLanguage() {
    if (LocalizeM* lm = LocalizeM::ST()) pf::Font::SelectLanguage(lm->Lang());
}

bool StartRemote(AppRunner& /*runner*/) {
    // AppSettingM starts a download as soon as it is attached, so host and sheet have to be set
    // before the managers are created.
    Downloader::SetSheetHost(Options().sheetHost);
    Downloader::SetSheetId(slosh::build::kSheetId);
    LocalizeM::SetRunLang(Options().lang.empty() ? std::string() : LocalizeM::LangFromCode(Options().lang));
    LocalizeM::AddEvtLocalizeChanged(HCallback<>(&SelectFontOfLanguage));
    scenes::AddMainSceneExtension(&AddPromptsToMainScene);
    return true;
}

void StopRemote() {
    // Requests still in flight are dropped, so quitting never waits for a slow server.
    pf::Http::Shutdown();
    pf::DialogPlugin::Reset();
}

}  // namespace

void AddRemoteOptions(std::vector<OptionAdder>& adders) {
    adders.push_back([](CLI::App& app) {
        app.add_option(
               "--sheet-host", Options().sheetHost,
               "Where remote settings and texts come from (http(s)://host[:port]); empty: no download")
            ->check([](const std::string& v) -> std::string {
                if (v.empty() || v.rfind("http://", 0) == 0 || v.rfind("https://", 0) == 0) return {};
                return "must start with http:// or https://";
            });
        app.add_option("--lang", Options().lang,
                       "Language of this run: en, ja, zh-Hans, zh-Hant, ko, es, fr, de, pt (or a name)")
            ->check([](const std::string& v) -> std::string {
                return LocalizeM::LangFromCode(v).empty() ? "unknown language code" : std::string();
            });
        app.add_option("--dialog", Options().dialog, "Show a dialog when the main scene starts")
            ->check(CLI::IsMember({"Exit", "NoNet", "PlzUpdate", "Review"}));
    });
}

void InstallRemote(AppRunner& runner) {
    runner.AddStartUp(&StartRemote);
    runner.AddShutdown(&StopRemote);
}
