#include "platform/Module.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#ifndef VORN_MODULE_RELATIVE_DIR
#define VORN_MODULE_RELATIVE_DIR "../lib/vorn"
#endif

namespace platform {

namespace {

std::string g_embeddedFolder;  // SetEmbeddedModuleFolder

// The folder of the running program, "" when the kernel will not say.
std::string ProgramFolder() {
    std::string path(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return "";
    path.resize(static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// `folder` joined with `relative`, each ".." taking off one folder.
std::string Join(std::string folder, const std::string& relative) {
    std::size_t start = 0;
    while (start < relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        const std::string part = relative.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            const std::size_t slash = folder.rfind('/');
            folder = slash == 0 || slash == std::string::npos ? "/" : folder.substr(0, slash);
        } else {
            if (folder.empty() || folder.back() != '/') folder += '/';
            folder += part;
        }
    }
    return folder;
}

// The paths tried for `fileName` (a plain file name without a '/'), in order.
std::vector<std::string> ModuleCandidates(const char* fileName) {
    std::vector<std::string> paths;
    if (!fileName || !*fileName || std::strchr(fileName, '/')) return paths;
    auto add = [&paths](const std::string& path) {
        for (const std::string& known : paths)
            if (known == path) return;
        paths.push_back(path);
    };
    for (const std::string& folder : {g_embeddedFolder, ProgramFolder()}) {
        if (folder.empty()) continue;
        add(Join(folder, fileName));
        add(Join(Join(folder, VORN_MODULE_RELATIVE_DIR), fileName));
    }
    return paths;
}

}  // namespace

void SetEmbeddedModuleFolder(const std::string& folder) { g_embeddedFolder = folder; }

void* LoadModuleSymbol(const char* fileName, const char* package, const char* symbol, std::string* why) {
    const std::vector<std::string> paths = ModuleCandidates(fileName);
    if (paths.empty()) {
        *why = std::string("cannot find the folder of the running program to look for ") + fileName;
        return nullptr;
    }
    // The first copy present is the one meant: a broken module in the build
    // folder is reported, not passed over for an installed one.
    for (const std::string& path : paths) {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) continue;
        if (!S_ISREG(info.st_mode)) {
            *why = path + " is not a regular file";
            return nullptr;
        }
        ::dlerror();
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* error = ::dlerror();
            *why = error ? error : "cannot load " + path;
            return nullptr;
        }
        void* address = ::dlsym(handle, symbol);
        if (!address) {
            *why = path + " has no " + symbol;
            return nullptr;  // left loaded: unloading code that may have run is not safe
        }
        return address;
    }
    *why = std::string(fileName) + " is missing (looked in";
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::size_t slash = paths[i].rfind('/');
        *why += (i ? " and " : " ") + paths[i].substr(0, slash == 0 ? 1 : slash);
    }
    *why += std::string("); it comes with the package ") + package;
    return nullptr;
}

}  // namespace platform
