#include "data/downloader.h"

#include <algorithm>
#include <cctype>

#include "core/useful.h"
#include "platform/scene/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/task.h"

namespace {

pf::Handle<Downloader> s_downloader;

Downloader* downloaderObject() {
    if (Downloader* d = s_downloader.Get()) return d;
    pf::GameObject* go = pf::GameObject::Create("Downloader");
    pf::GameObject::DontDestroyOnLoad(go);
    Downloader* d = go->AddComponent<Downloader>();
    s_downloader = d;
    return d;
}

}  // namespace

void Downloader::Download(const std::string& url, Callback callback) {
    if (url.empty()) return;
    Downloader* d = downloaderObject();
    d->StartTask(d->fetch(WithCacheBuster(url), std::move(callback)));
}

std::string Downloader::WithCacheBuster(std::string_view url) {
    std::string random = Useful::GenRandomStr(5);
    std::transform(random.begin(), random.end(), random.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    std::string out(url);
    out += url.find('?') != std::string_view::npos ? "&" : "?";
    out += "avoidcacheidh=" + random;
    return out;
}

std::string Downloader::CleaunupText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '\n')
            out += ' ';
        else if (c != '\t')
            out += c;
    }
    return out;
}

std::string Downloader::SheetUrl(std::string_view tabId) {
    if (s_sheetHost.empty()) return {};
    std::string host = s_sheetHost;
    while (!host.empty() && host.back() == '/') host.pop_back();
    return host + "/spreadsheets/d/" + s_sheetId + "/export?format=csv&gid=" + std::string(tabId);
}

void Downloader::Awake() {
    // Results are handed over at the start of each frame, so they are ready for the task phase.
    _hook = pf::Engine::AddHook(pf::EnginePhase::PreUpdate, [] { pf::Http::Pump(); });
}

void Downloader::OnDestroy() {
    // The tasks go with the object; what they were waiting for must not answer anyone.
    for (const std::shared_ptr<pf::HttpCall>& call : _calls) pf::Http::Cancel(call);
    _calls.clear();
    if (_hook) pf::Engine::RemoveHook(_hook);
    _hook = 0;
}

pf::Task Downloader::fetch(std::string url, Callback callback) {
    std::shared_ptr<pf::HttpCall> call = pf::Http::Get(url, s_options);
    _calls.push_back(call);
    // _calls keeps the call alive while the task waits; the wait itself holds only a plain
    // pointer, so nothing with a destructor lives in the awaited expression.
    const pf::HttpCall* raw = call.get();
    co_await pf::WaitUntil{[raw] { return raw->done(); }};
    std::erase(_calls, call);
    const pf::HttpResponse& r = call->response();
    if (r.ok && r.code == 200 && callback) callback(r.body);
}

void Downloader::ResetForTests() {
    s_downloader.Reset();
    s_sheetHost.clear();
    s_sheetId.clear();
    s_options = {};
}
