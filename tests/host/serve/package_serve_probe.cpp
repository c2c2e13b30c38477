// package_serve_probe PROGRAM: starts PROGRAM serve --port 0 (a cutting-host
// unpacked from a package), asks it for the default Lirento stone and checks
// the answer; stops it. Exit 0 when the stone came, 1 with the reason on
// stderr otherwise. Run by the package tests (tests/packaging).
#include "http_client.hpp"
#include "server_process.hpp"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: package_serve_probe PROGRAM\n");
        return 2;
    }
    try {
        const ServerProcess server(argv[1], {"serve", "--port", "0"}, 120.0);
        cutting::host::testing_support::HttpClient client("127.0.0.1", server.Port());
        client.set_read_timeout(120, 0);
        const auto answer = client.Post("/api/stone", R"({"plugin": "Lirento"})", "application/json");
        if (!answer) {
            std::fprintf(stderr, "package_serve_probe: no answer from %s\n", server.FirstLine().c_str());
            return 1;
        }
        const nlohmann::json stone = nlohmann::json::parse(answer->body, nullptr, false);
        if (answer->status != 200 || !stone.is_object() || !stone.contains("mesh")) {
            std::fprintf(stderr, "package_serve_probe: /api/stone answered %d: %.300s\n", answer->status, answer->body.c_str());
            return 1;
        }
        std::printf("package_serve_probe: a Lirento stone from %s\n", server.FirstLine().c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "package_serve_probe: %s\n", error.what());
        return 1;
    }
    return 0;
}
