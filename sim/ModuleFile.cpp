/*
 * Finds a shared library by file name and returns the address of one symbol in it. The search
 * starts from the executable's real path, so the working directory and the loader's search path
 * play no part. The program's own folder is tried first, then the installed one. The first entry
 * that exists decides the outcome: a bad copy ends the search with an error and does not fall
 * through to the next folder.
 */
#include "sim/ModuleFile.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#ifndef VORN_MODULE_RELATIVE_DIR
#define VORN_MODULE_RELATIVE_DIR "../lib/vorn"
#endif

namespace sim {

namespace {

// The folder of the running program, "" when the kernel will not say.
std::string ProgramFolder() {
    std::string path(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    // readlink adds no terminator and cuts a long path without an error, so a result that fills
    // the buffer counts as a failure.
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
            // Works on the text alone: "/opt/x/bin" with "../lib/vorn" becomes "/opt/x", then
            // "/opt/x/lib", then "/opt/x/lib/vorn". At the root, ".." stays at "/".
            folder = slash == 0 || slash == std::string::npos ? "/" : folder.substr(0, slash);
        } else {
            if (folder.empty() || folder.back() != '/') folder += '/';
            folder += part;
        }
    }
    return folder;
}

}  // namespace

void* LoadModuleSymbol(const char* fileName, const char* package, const char* symbol, std::string* why) {
    const std::string folder = ProgramFolder();
    if (folder.empty() || std::strchr(fileName, '/')) {
        *why = std::string("cannot find the folder of the running program to look for ") + fileName;
        return nullptr;
    }
    std::vector<std::string> folders = {folder};
    const std::string installed = Join(folder, VORN_MODULE_RELATIVE_DIR);
    // The two are equal when the macro is ".", for example; the folder is then searched and named
    // only once.
    if (installed != folder) folders.push_back(installed);
    // The first copy present is the one meant, broken or not.
    for (const std::string& place : folders) {
        const std::string path = Join(place, fileName);
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) continue;
        if (!S_ISREG(info.st_mode)) {
            *why = path + " is not a regular file";
            return nullptr;
        }
        ::dlerror();
        // RTLD_NOW makes an unresolved function fail here, where it can be reported, not at its
        // first call. RTLD_LOCAL keeps the module's symbols from serving later loads.
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* error = ::dlerror();
            *why = error ? error : "cannot load " + path;
            return nullptr;
        }
        void* address = ::dlsym(handle, symbol);
        if (!address) *why = path + " has no " + symbol;
        return address;
    }
    *why = std::string(fileName) + " is missing (looked in " + folders[0];
    for (std::size_t i = 1; i < folders.size(); ++i) *why += " and " + folders[i];
    *why += std::string("); it comes with the package ") + package;
    return nullptr;
}

}  // namespace sim
