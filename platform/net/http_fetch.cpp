// Http on the browser's fetch (the browser build): the page has no threads and no sockets. The
// browser follows redirects and checks certificates itself; the body cap and the timeout hold
// as on a desktop. Transfers finish between frames; Pump delivers them, so callbacks still run
// only from Pump.
#include "platform/net/http.h"

#include <emscripten/fetch.h>

#include <cctype>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace pf {
namespace {

bool IsHttpUrl(const std::string& url) {
    std::string head = url.substr(0, 8);
    // tolower is undefined for negative values, which bytes above 127 become where char is signed,
    // hence the cast.
    for (char& c : head) c = char(std::tolower(static_cast<unsigned char>(c)));
    return head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0;
}

struct Request {
    std::shared_ptr<HttpCall> call;
    size_t maxBytes = 0;
    // Set from the start of a transfer until Finish clears it; Cancel and Shutdown close only
    // non-null ones.
    emscripten_fetch_t* fetch = nullptr;
    bool finished = false;
    HttpResponse response;
};

struct State {
    // Starts at 1 because 0 is the id of a default HttpCall. Shutdown does not restart it.
    uint64_t nextId = 1;
    std::unordered_map<uint64_t, Request> requests;
};

State& S() {
    static State s;
    return s;
}

uint64_t IdOf(emscripten_fetch_t* f) {
    return uint64_t(reinterpret_cast<uintptr_t>(f->userData));
}

// Stores the outcome for the next Pump and runs no user callback itself. The request may already
// be gone, so it is looked up by id. A 404 ends with code 404, ok true, error "HTTP 404" and an
// empty body; status 0 leaves ok false.
void Finish(emscripten_fetch_t* f, bool transferred) {
    auto it = S().requests.find(IdOf(f));
    if (it != S().requests.end()) {
        Request& r = it->second;
        r.fetch = nullptr;
        r.finished = true;
        r.response.code = f->status;
        if (!transferred) {
            r.response.error = f->status ? "HTTP " + std::to_string(f->status) : "the request failed";
            // A response with an error status still arrived: like libcurl, it is a completed transfer.
            r.response.ok = f->status != 0;
        } else if (size_t(f->numBytes) > r.maxBytes) {
            // The cap is inclusive: with maxBytes 1000, a body of 1000 bytes passes and 1001
            // fails. The status code is kept although ok stays false.
            r.response.error = "the body is larger than " + std::to_string(r.maxBytes) + " bytes";
        } else {
            r.response.ok = true;
        }
        if (r.response.ok && transferred) r.response.body.assign(f->data, size_t(f->numBytes));
    }
    // Closing frees the downloaded data, so the body must be copied before this.
    emscripten_fetch_close(f);
}

void OnSuccess(emscripten_fetch_t* f) {
    Finish(f, true);
}
void OnError(emscripten_fetch_t* f) {
    Finish(f, false);
}

}  // namespace

std::shared_ptr<HttpCall> Http::Get(const std::string& url, const HttpOptions& options, Callback cb) {
    auto call = std::make_shared<HttpCall>();
    const uint64_t id = S().nextId++;
    call->_id = id;
    call->_onDone = std::move(cb);
    Request& r = S().requests[id];
    r.call = call;
    r.maxBytes = options.maxBytes;
    // A rejected URL stays in the map as a finished request, so its error reaches the callback
    // through Pump like any other result.
    if (!IsHttpUrl(url)) {
        r.finished = true;
        r.response.error = "not an http(s) URL: " + url;
        return call;
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    // Zero means no time limit. Negative values are raised to it, since the unsigned cast would
    // turn them into huge ones.
    attr.timeoutMSecs = unsigned(options.totalTimeoutMs > 0 ? options.totalTimeoutMs : 0);
    attr.onsuccess = OnSuccess;
    attr.onerror = OnError;
    attr.userData = reinterpret_cast<void*>(uintptr_t(id));
    r.fetch = emscripten_fetch(&attr, url.c_str());
    return call;
}

void Http::Cancel(const std::shared_ptr<HttpCall>& call) {
    if (!call) return;
    auto it = S().requests.find(call->_id);
    if (it == S().requests.end()) return;
    emscripten_fetch_t* f = it->second.fetch;
    S().requests.erase(it);
    if (f) emscripten_fetch_close(f);  // aborts it; its callbacks find no request
}

// Works in two passes: finished requests leave the map first, then callbacks run, so a callback
// may call Get or Cancel without upsetting the iteration. The map is unordered, so delivery need
// not follow start order.
void Http::Pump() {
    std::vector<Request> done;
    for (auto it = S().requests.begin(); it != S().requests.end();) {
        if (it->second.finished) {
            done.push_back(std::move(it->second));
            it = S().requests.erase(it);
        } else {
            ++it;
        }
    }
    for (Request& r : done) {
        // The response and the done flag are set before the callback, which can therefore read
        // both from the call. The request's shared pointer keeps the call alive even if the caller
        // dropped its own.
        r.call->_response = std::move(r.response);
        r.call->_done = true;
        if (r.call->_onDone) r.call->_onDone(r.call->_response);
    }
}

void Http::Shutdown() {
    // Handles are gathered first because the map must be empty before closing, which can run
    // callbacks that search it.
    std::vector<emscripten_fetch_t*> open;
    for (auto& [id, r] : S().requests)
        if (r.fetch) open.push_back(r.fetch);
    S().requests.clear();
    for (emscripten_fetch_t* f : open) emscripten_fetch_close(f);
}

// Also counts finished requests that wait for Pump.
int Http::InFlight() {
    return int(S().requests.size());
}

}  // namespace pf
