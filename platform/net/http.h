#pragma once
// Web GET requests. One worker thread runs every transfer through libcurl's multi interface; the
// main thread starts requests and, once a frame (the PreUpdate phase), calls Pump, which hands
// finished results to their calls and runs their callbacks. So callbacks run on the main thread
// only, and never from inside Get.
//
// Every request: a connect timeout and a whole-request timeout, TLS verified against the system
// CA store, at most maxRedirects redirects and only to http or https, and a body cap (a longer
// body is a failure, never a cut text). The result carries the response code and the body; a
// transport failure (no connection, timeout, cap, bad certificate) has ok = false.
//
// Cancel drops a request: its callback never runs. Shutdown cancels everything and joins the
// worker; it returns promptly even with requests stuck in flight, a name lookup that never
// answers included (the worker waits in poll with a wake-up, never in a blocking call, and a
// dropped transfer leaves its resolver thread behind instead of joining it). The next Get starts
// the worker again.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace pf {

struct HttpOptions {
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 20000;
    size_t maxBytes = size_t(1) << 20;
    long maxRedirects = 3;
};

struct HttpResponse {
    bool ok = false;    // the transfer completed (any code)
    long code = 0;      // HTTP status, 0 when none arrived
    std::string body;   // empty unless ok
    std::string error;  // why it failed, for tests and debugging
};

class HttpCall {
public:
    bool done() const { return _done; }
    const HttpResponse& response() const { return _response; }
    uint64_t id() const { return _id; }

private:
    friend class Http;
    uint64_t _id = 0;
    bool _done = false;
    HttpResponse _response;
    std::function<void(const HttpResponse&)> _onDone;
};

class Http {
public:
    using Callback = std::function<void(const HttpResponse&)>;

    // Starts a GET of an http(s) URL; other schemes fail at the next Pump. Never null.
    static std::shared_ptr<HttpCall> Get(const std::string& url, const HttpOptions& options = {},
                                         Callback cb = {});
    static void Cancel(const std::shared_ptr<HttpCall>& call);
    // Main thread, once a frame: delivers finished requests.
    static void Pump();
    static void Shutdown();
    // Requests started and not yet delivered or cancelled.
    static int InFlight();
};

}  // namespace pf
