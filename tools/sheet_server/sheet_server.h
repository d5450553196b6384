#pragma once
// A spreadsheet-export stand-in for development and tests: serves the CSV tabs of a folder at
//   GET /spreadsheets/d/{sheet}/export?format=csv&gid={tab}    →  {root}/{sheet}/{tab}.csv
// with "text/csv; charset=utf-8", as the real export does. Other query parameters (the app's
// cache buster) are ignored. Sheet and tab ids are letters, digits, "-" and "_" only, so a request
// never leaves the folder; anything else, and a missing tab, is 404.
//
// Start binds a loopback port (0: any free one; port() says which) and serves on its own thread
// until Stop. server() lets tests add routes of their own (slow, huge or broken answers).
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

class SheetServer {
public:
    SheetServer();
    ~SheetServer();
    SheetServer(const SheetServer&) = delete;
    SheetServer& operator=(const SheetServer&) = delete;

    // False when the port cannot be bound.
    bool Start(std::string root, int port = 0, const std::string& host = "127.0.0.1");
    void Stop();
    int port() const { return _port; }
    std::string url() const;  // "http://127.0.0.1:<port>"
    httplib::Server& server() { return *_server; }

    static bool IsSafeId(const std::string& id);

private:
    std::unique_ptr<httplib::Server> _server;
    std::thread _thread;
    std::string _root;
    std::string _host;
    int _port = 0;
};
