#include "app/remote_feature.h"

#include <CLI/CLI.hpp>

#include <string>

#include "data/downloader.h"
#include "data/localize_m.h"
#include "platform/native/dialog_plugin.h"
#include "platform/net/http.h"
#include "slosh/build_settings.h"

namespace {

struct RemoteOptions {
    std::string sheetHost = slosh::build::kSheetHost;
    std::string lang;
};

RemoteOptions& Options() {
    static RemoteOptions o;
    return o;
}

bool StartRemote(AppRunner& /*runner*/) {
    Downloader::SetSheetHost(Options().sheetHost);
    Downloader::SetSheetId(slosh::build::kSheetId);
    LocalizeM::SetRunLang(Options().lang.empty() ? std::string() : LocalizeM::LangFromCode(Options().lang));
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
    });
}

void InstallRemote(AppRunner& runner) {
    runner.AddStartUp(&StartRemote);
    runner.AddShutdown(&StopRemote);
}
