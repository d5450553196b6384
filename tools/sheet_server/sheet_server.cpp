/*
 * Answers export requests over HTTP with CSV files read from a folder. Start registers the route,
 * binds the port and runs the listening loop on a thread of its own; Stop ends that loop and joins
 * the thread. The file is opened anew for each request, so edited tabs show up without a restart.
 */
#include "tools/sheet_server/sheet_server.h"

#include <httplib.h>

#include <chrono>
#include <fstream>
#include <sstream>

SheetServer::SheetServer() : _server(std::make_unique<httplib::Server>()) {
}

SheetServer::~SheetServer() {
    Stop();
}

bool SheetServer::IsSafeId(const std::string& id) {
    if (id.empty() || id.size() > 128) return false;
    for (const char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

bool SheetServer::Start(std::string root, int port, const std::string& host) {
    // The route handler reads _root on the server's threads, so it is set before listening begins.
    _root = std::move(root);
    _host = host;
    _server->Get(R"(/spreadsheets/d/([^/]+)/export)",
                 [this](const httplib::Request& req, httplib::Response& res) {
                     const std::string sheet = req.matches[1];
                     // An absent gid comes back as an empty string, which IsSafeId rejects.
                     const std::string tab = req.get_param_value("gid");
                     if (req.get_param_value("format") != "csv" || !IsSafeId(sheet) || !IsSafeId(tab)) {
                         res.status = 404;
                         return;
                     }
                     std::ifstream in(_root + "/" + sheet + "/" + tab + ".csv", std::ios::binary);
                     if (!in) {
                         res.status = 404;
                         return;
                     }
                     std::stringstream body;
                     body << in.rdbuf();
                     res.set_content(body.str(), "text/csv; charset=utf-8");
                 });
    // One request per connection: Stop never waits for an idle keep-alive connection.
    _server->set_keep_alive_max_count(1);
    if (port == 0)
        _port = _server->bind_to_any_port(host);
    else
        _port = _server->bind_to_port(host, port) ? port : -1;
    // Both ways of binding report failure as a value below 1, and no thread exists yet at this
    // point.
    if (_port <= 0) return false;
    // Start returns only once the loop runs, so an early Stop finds something to end.
    _thread = std::thread([this] { _server->listen_after_bind(); });
    while (!_server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void SheetServer::Stop() {
    // This makes Stop harmless before Start and when the destructor repeats it.
    if (!_thread.joinable()) return;
    _server->stop();
    _thread.join();
}

std::string SheetServer::url() const {
    return "http://" + _host + ":" + std::to_string(_port);
}
