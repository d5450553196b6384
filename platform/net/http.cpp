/*
 * Runs HTTP GETs on one worker thread with libcurl's multi interface and delivers the results on
 * the thread that calls Pump. Get stores the call in Waiting and submits a Job; the worker admits
 * it, drives it and posts a Done, which Pump matches to the call by id before running the
 * callback. The threads meet in the queues guarded by _mutex, while running transfers belong to
 * the worker alone. Waiting and the id counter have no lock, so the Http functions must share one
 * thread.
 */
#include "platform/net/http.h"

#include <curl/curl.h>

#include <atomic>
#include <cctype>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace pf {
namespace {

struct Job {
    uint64_t id = 0;
    std::string url;
    HttpOptions options;
};

struct Done {
    uint64_t id = 0;
    HttpResponse response;
};

// Created in admit and freed in finish, both on the worker. libcurl holds its address as private
// and write data, so it must not move while the transfer lives.
struct Transfer {
    uint64_t id = 0;
    CURL* easy = nullptr;
    size_t maxBytes = 0;
    bool tooLarge = false;
    std::string body;
};

bool isHttpUrl(const std::string& url) {
    const auto starts = [&](const char* p) {
        const size_t n = std::char_traits<char>::length(p);
        if (url.size() < n) return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
        return true;
    };
    return starts("http://") || starts("https://");
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Tested before appending, so the body never exceeds the cap: with a cap of 100 and 90 bytes
    // held, 10 more fit and 11 abort.
    if (t->body.size() + n > t->maxBytes) {
        t->tooLarge = true;
        return 0;  // aborts the transfer with a write error
    }
    t->body.append(data, n);
    return n;
}

// The worker and the queues between it and the main thread.
class Net {
public:
    static Net& Get() {
        static Net n;
        return n;
    }

    void Submit(Job job) {
        {
            std::lock_guard lock(_mutex);
            // Queued before the worker is started or woken, so its next admit finds the job. The
            // lock ends first because wake takes the same mutex, which is not recursive.
            _incoming.push_back(std::move(job));
        }
        ensureWorker();
        wake();
    }

    void Cancel(uint64_t id) {
        {
            std::lock_guard lock(_mutex);
            _cancelled.push_back(id);
        }
        wake();
    }

    std::vector<Done> TakeDone() {
        std::lock_guard lock(_mutex);
        // The batch is moved out under the lock, so Pump runs callbacks without holding it and
        // they may call Get or Cancel.
        std::vector<Done> out(std::make_move_iterator(_done.begin()), std::make_move_iterator(_done.end()));
        _done.clear();
        return out;
    }

    void Shutdown() {
        // Makes a second call, or one before any request, do nothing; the destructor relies on
        // this.
        if (!_worker.joinable()) return;
        _stop = true;
        wake();
        _worker.join();
        std::lock_guard lock(_mutex);
        _incoming.clear();
        _cancelled.clear();
        _done.clear();
    }

    ~Net() { Shutdown(); }

private:
    void ensureWorker() {
        std::lock_guard lock(_startMutex);
        if (_worker.joinable()) return;
        // A static, so libcurl's global setup runs once even when the worker is started again
        // after Shutdown.
        static const bool curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        (void)curlReady;
        // Still true after an earlier Shutdown; left so, the new worker would leave its loop at
        // once.
        _stop = false;
        {
            std::unique_lock lock2(_mutex);
            _multi = curl_multi_init();
        }
        _worker = std::thread([this] { run(); });
    }

    void wake() {
        std::lock_guard lock(_mutex);
        // The worker clears _multi under this lock, so the handle cannot be destroyed during the
        // wake-up.
        if (_multi) curl_multi_wakeup(_multi);
    }

    void run() {
        std::unordered_map<uint64_t, Transfer*> live;
        while (!_stop) {
            admit(live);
            int running = 0;
            curl_multi_perform(_multi, &running);
            collect(live);
            // Sleeps until there is socket activity, a wake-up or 200 ms have passed.
            curl_multi_poll(_multi, nullptr, 0, 200, nullptr);
        }
        // Transfers still running are dropped without a Done, and are detached before the multi
        // handle is destroyed.
        for (auto& [id, t] : live) finish(t);
        std::lock_guard lock(_mutex);
        curl_multi_cleanup(_multi);
        _multi = nullptr;
    }

    void admit(std::unordered_map<uint64_t, Transfer*>& live) {
        std::deque<Job> jobs;
        std::vector<uint64_t> cancelled;
        {
            std::lock_guard lock(_mutex);
            jobs.swap(_incoming);
            cancelled.swap(_cancelled);
        }
        for (Job& j : jobs) {
            if (!isHttpUrl(j.url)) {
                // A rejected URL is answered through the same queue, so its callback also runs
                // from Pump and not inside Get.
                post({j.id, {false, 0, {}, "not an http(s) URL"}});
                continue;
            }
            auto* t = new Transfer{j.id, curl_easy_init(), j.options.maxBytes, false, {}};
            configure(t, j);
            curl_multi_add_handle(_multi, t->easy);
            live[j.id] = t;
        }
        // Cancels come after the jobs, so a request submitted and cancelled within one round is
        // found in live and dropped. An id not found has already finished or was rejected.
        for (uint64_t id : cancelled) {
            auto it = live.find(id);
            if (it == live.end()) continue;
            finish(it->second);
            live.erase(it);
        }
    }

    static void configure(Transfer* t, const Job& j) {
        CURL* e = t->easy;
        curl_easy_setopt(e, CURLOPT_URL, j.url.c_str());
        // Lets collect get from a finished easy handle back to its Transfer.
        curl_easy_setopt(e, CURLOPT_PRIVATE, t);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        // A name lookup runs on a resolver thread of libcurl's own that cannot be interrupted;
        // without this, dropping a transfer joins that thread, so a stuck lookup would hold up
        // Cancel and Shutdown (and with them quitting) until the resolver gives up. With it the
        // thread is left to finish on its own.
        curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, j.options.connectTimeoutMs);
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, j.options.totalTimeoutMs);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        // Redirects are followed, so they need the same limit on protocols as the first URL.
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, j.options.maxRedirects);
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(j.options.maxBytes));
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t);
    }

    void collect(std::unordered_map<uint64_t, Transfer*>& live) {
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(_multi, &left)) {
            if (m->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &t);
            HttpResponse r;
            curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &r.code);
            const CURLcode rc = m->data.result;
            // The flag is tested first because an abort from onBody arrives as a plain write
            // error, which would hide the real cause.
            if (t->tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
                r.error = "response larger than the cap";
            } else if (rc != CURLE_OK) {
                r.error = curl_easy_strerror(rc);
            } else {
                // ok means the transfer completed, whatever the status: a 404 has ok true and code
                // 404.
                r.ok = true;
                r.body = std::move(t->body);
            }
            // Copied because finish deletes t before the result is posted.
            const uint64_t id = t->id;
            live.erase(id);
            finish(t);
            post({id, std::move(r)});
        }
    }

    void finish(Transfer* t) {
        curl_multi_remove_handle(_multi, t->easy);
        curl_easy_cleanup(t->easy);
        delete t;
    }

    void post(Done d) {
        std::lock_guard lock(_mutex);
        _done.push_back(std::move(d));
    }

    std::mutex _startMutex;
    std::mutex _mutex;  // guards the queues and _multi's life (wake-ups)
    std::deque<Job> _incoming;
    std::vector<uint64_t> _cancelled;
    std::vector<Done> _done;
    CURLM* _multi = nullptr;
    std::thread _worker;
    std::atomic<bool> _stop{false};
};

// Main-thread bookkeeping: the calls waiting for a result.
std::unordered_map<uint64_t, std::shared_ptr<HttpCall>>& Waiting() {
    static std::unordered_map<uint64_t, std::shared_ptr<HttpCall>> w;
    return w;
}

uint64_t s_nextId = 1;

}  // namespace

std::shared_ptr<HttpCall> Http::Get(const std::string& url, const HttpOptions& options, Callback cb) {
    auto call = std::make_shared<HttpCall>();
    call->_id = s_nextId++;
    call->_onDone = std::move(cb);
    Waiting()[call->_id] = call;
    Net::Get().Submit({call->_id, url, options});
    return call;
}

void Http::Cancel(const std::shared_ptr<HttpCall>& call) {
    if (!call || call->_done) return;
    // Once the entry is gone the callback cannot run, even if the result is already queued, since
    // Pump skips unknown ids.
    if (Waiting().erase(call->_id) == 0) return;
    Net::Get().Cancel(call->_id);
}

void Http::Pump() {
    for (Done& d : Net::Get().TakeDone()) {
        auto it = Waiting().find(d.id);
        if (it == Waiting().end()) continue;  // cancelled meanwhile
        std::shared_ptr<HttpCall> call = std::move(it->second);
        // Removed before the callback, which may add or erase entries itself; the local pointer
        // keeps the call alive meanwhile.
        Waiting().erase(it);
        call->_done = true;
        call->_response = std::move(d.response);
        if (call->_onDone) call->_onDone(call->_response);
    }
}

void Http::Shutdown() {
    // Calls still waiting are forgotten without running their callbacks.
    Waiting().clear();
    Net::Get().Shutdown();
}

int Http::InFlight() {
    return static_cast<int>(Waiting().size());
}

}  // namespace pf
