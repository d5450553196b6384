#pragma once
// Downloader: the shared web text fetcher of the remote settings and the localization.
//
// Download(url, callback) appends a cache buster ("avoidcacheidh=" and five random lower-case
// characters) and runs the GET as a task of the persistent "Downloader" object, made on first use
// and made again if it was destroyed. The callback runs on the main thread, in the task phase of a
// later frame, and only for a response of code 200 with a body within the size cap; every failure
// is silent. Destroying the object cancels what is in flight (no callback).
//
// The remote endpoint: a spreadsheet-like host that serves a tab as CSV at
// "/spreadsheets/d/{sheet}/export?format=csv&gid={tab}". The host is a build setting and an option
// (--sheet-host); empty means "no download" and SheetUrl gives "".
// Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/http.h"
#include "platform/scene/component.h"

class Downloader : public pf::Component {
public:
    using Callback = std::function<void(const std::string&)>;

    static void Download(const std::string& url, Callback callback);
    // The line feeds of text turned into spaces and its tabs removed.
    static std::string CleaunupText(std::string_view text);
    // url with the cache-busting parameter.
    static std::string WithCacheBuster(std::string_view url);

    // The export address of a tab, "" when no host is set.
    static std::string SheetUrl(std::string_view tabId);
    static void SetSheetHost(std::string host) { s_sheetHost = std::move(host); }
    static const std::string& SheetHost() { return s_sheetHost; }
    static void SetSheetId(std::string id) { s_sheetId = std::move(id); }
    static const std::string& SheetId() { return s_sheetId; }
    // The request limits every download uses (tests shorten the timeouts).
    static void SetHttpOptions(const pf::HttpOptions& o) { s_options = o; }
    static const pf::HttpOptions& HttpOptions() { return s_options; }

    // Requests still running.
    int pendingCount() const { return static_cast<int>(_calls.size()); }

    static void ResetForTests();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    pf::Task fetch(std::string url, Callback callback);

    int _hook = 0;
    std::vector<std::shared_ptr<pf::HttpCall>> _calls;
    static inline std::string s_sheetHost;
    static inline std::string s_sheetId;
    static inline pf::HttpOptions s_options;
};
