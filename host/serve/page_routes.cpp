// GET / and the page's other files. Only the files built into the program
// are served: any other path, ".." included, is 404.
#include "serve/api_error.hpp"
#include "serve/page_files.hpp"
#include "serve/routes.hpp"

#include <string>

namespace cutting::host::serve {

namespace {

const PageFile& FindPageFile(const std::string& path) {
    const std::string wanted = path == "/" ? "/index.html" : path;
    for (const PageFile& file : PageFiles()) {
        if (file.path == wanted) return file;
    }
    throw ApiError(kNotFound, "nothing at " + path);
}

}  // namespace

void AddPageRoutes(Router& router) {
    // Everything outside /api/ is the page's.
    router.Add("GET", "/(?!api/).*", [](Exchange& exchange) {
        const PageFile& file = FindPageFile(exchange.request.path);
        exchange.response.set_content(file.content.data(), file.content.size(), std::string(file.contentType));
        exchange.response.set_header("Cache-Control", "no-cache");
    });
}

}  // namespace cutting::host::serve
