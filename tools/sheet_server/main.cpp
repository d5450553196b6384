// slosh_sheet_server ROOT [--port N] [--host ADDR]: serves the CSV tabs under ROOT as a
// spreadsheet export ({ROOT}/{sheet}/{tab}.csv) until interrupted. Prints the address to use as
// `slosh --sheet-host`.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

#include "tools/sheet_server/sheet_server.h"

namespace {
volatile std::sig_atomic_t s_stop = 0;
}

int main(int argc, char** argv) {
    CLI::App app{"Serves a folder of CSV tabs as a spreadsheet export"};
    std::string root;
    int port = 0;
    std::string host = "127.0.0.1";
    app.add_option("root", root, "Folder with {sheet}/{tab}.csv")->required()->check(CLI::ExistingDirectory);
    app.add_option("--port", port, "Port (0: any free port)")->check(CLI::Range(0, 65535));
    app.add_option("--host", host, "Address to listen on");
    CLI11_PARSE(app, argc, argv);

    SheetServer server;
    if (!server.Start(root, port, host)) {
        std::fprintf(stderr, "slosh_sheet_server: cannot listen on %s:%d\n", host.c_str(), port);
        return 1;
    }
    std::printf("%s\n", server.url().c_str());
    std::fflush(stdout);
    std::signal(SIGINT, [](int) { s_stop = 1; });
    std::signal(SIGTERM, [](int) { s_stop = 1; });
    while (!s_stop) pause();
    server.Stop();
    return 0;
}
