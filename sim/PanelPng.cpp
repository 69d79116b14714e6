#include "sim/PanelPng.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "panel/PanelPng.h"

namespace sim {

namespace {

std::string Folder(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool WritePanelPng(const PanelImage& image, const std::string& path, unsigned mode, std::string* error) {
    if (image.width == 0 || image.height == 0 || image.rgb.size() < std::size_t{image.width} * image.height * 3) {
        *error = "the panel has no pixels";
        return false;
    }
    std::string temp = Folder(path) + "/." + BaseName(path) + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) {
        *error = std::strerror(errno);
        return false;
    }
    std::FILE* file = fdopen(fd, "wb");
    if (!file) {
        *error = std::strerror(errno);
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    char why[128] = "";
    bool ok = compose::EncodePanelPng(file, image, why, sizeof why);
    if (ok && (std::fflush(file) != 0 || std::ferror(file))) {
        std::snprintf(why, sizeof why, "%s", std::strerror(errno));
        ok = false;
    }
    if (ok && fchmod(fileno(file), mode) != 0) {
        std::snprintf(why, sizeof why, "%s", std::strerror(errno));
        ok = false;
    }
    if (std::fclose(file) != 0 && ok) {
        std::snprintf(why, sizeof why, "%s", std::strerror(errno));
        ok = false;
    }
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        std::snprintf(why, sizeof why, "%s", std::strerror(errno));
        ok = false;
    }
    if (!ok) {
        unlink(temp.c_str());
        *error = why;
    }
    return ok;
}

}  // namespace sim
