// vorn_usb_testbed: runs a program (VORN) against emulated USB bridge
// adapters. A umockdev testbed holds the adapters as USB devices 1209:5264;
// the program runs as a child under umockdev's preload library, so its real
// libusb reaches them through the emulated usbdevfs interface.
//
//   vorn_usb_testbed [--adapter SERIAL[,busy|,denied]]... [--fault V:KIND[@N]]...
//                    [--stats FILE] -- PROGRAM [ARGS...]
//
// --adapter  adds an adapter (default: one, serial VORN-EMU-1); busy: another
//            process holds its interface; denied: its node cannot be opened.
// --fault    a fault for every adapter, armed by a write of V to REG[00h]
//            ("x 0 V"); KIND is stall-in, stall-out, timeout, short, zlp or
//            unplug, striking the N-th matching URB after the marker.
// --stats    writes the transfers counted at the devices, per marker.
// Exit status: the program's; 77 when the emulation cannot start (the reason
// on standard error, starting with "SKIP: ").
#include <dlfcn.h>
#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <glib.h>
#include <umockdev.h>

#include "EmulatedAdapter.h"

#if defined(__SANITIZE_ADDRESS__)
#define VORN_TESTBED_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORN_TESTBED_ASAN 1
#endif
#endif

namespace {

constexpr int kSkipStatus = 77;

// With AddressSanitizer the preload library comes before its runtime in the
// list of libraries, which the runtime refuses unless told that this is meant.
void AllowPreloadBeforeSanitizer() {
#ifdef VORN_TESTBED_ASAN
    std::string options = getenv("ASAN_OPTIONS") ? getenv("ASAN_OPTIONS") : "";
    if (options.find("verify_asan_link_order") == std::string::npos) {
        options += options.empty() ? "verify_asan_link_order=0" : ":verify_asan_link_order=0";
        setenv("ASAN_OPTIONS", options.c_str(), 1);
    }
#endif
}

struct Node {
    std::string syspath;  // below /sys
    std::string devnode;  // /dev/bus/usb/001/00N
    std::unique_ptr<usbemu::EmulatedAdapter> adapter;
};

struct Testbed {
    UMockdevTestbed* bed = nullptr;
    std::vector<Node> nodes;
    GMainLoop* loop = nullptr;
    int status = 1;
};

struct Unplug {
    Testbed* testbed;
    std::size_t node;
};

int Skip(const std::string& why) {
    std::fprintf(stderr, "SKIP: %s\n", why.c_str());
    return kSkipStatus;
}

// The preload library lives beside libumockdev.
std::string PreloadLibrary() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&umockdev_testbed_new), &info) || !info.dli_fname) return "";
    std::string dir = info.dli_fname;
    dir.resize(dir.rfind('/') == std::string::npos ? 0 : dir.rfind('/'));
    std::string path = (dir.empty() ? std::string(".") : dir) + "/libumockdev-preload.so.0";
    return access(path.c_str(), R_OK) == 0 ? path : "";
}

gboolean RemoveNode(gpointer data) {
    auto* u = static_cast<Unplug*>(data);
    Node& node = u->testbed->nodes[u->node];
    umockdev_testbed_uevent(u->testbed->bed, node.syspath.c_str(), "remove");
    umockdev_testbed_remove_device(u->testbed->bed, node.syspath.c_str());
    return G_SOURCE_REMOVE;
}

// From the handler's thread: the node goes a moment after the URBs started failing.
void ScheduleRemoval(void* data) {
    GSource* source = g_timeout_source_new(50);
    g_source_set_callback(source, RemoveNode, data, nullptr);
    g_source_attach(source, g_main_context_default());
    g_source_unref(source);
}

void ChildEnded(GPid, gint status, gpointer data) {
    auto* t = static_cast<Testbed*>(data);
    t->status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    g_main_loop_quit(t->loop);
}

pid_t g_child = -1;
void Forward(int signal) {
    if (g_child > 0) kill(g_child, signal);
}

struct Options {
    std::vector<usbemu::AdapterOptions> adapters;
    std::string statsFile;
    int program = 0;  // argv index of the program to run
};

// The testbed's own arguments, up to "--"; 0 to go on, else the exit status.
int ParseArguments(int argc, char** argv, Options& o) {
    std::multimap<uint32_t, usbemu::Fault> faults;
    int at = 1;
    for (; at < argc; ++at) {
        std::string a = argv[at];
        if (a == "--") {
            ++at;
            break;
        }
        if (a == "--adapter" && at + 1 < argc) {
            usbemu::AdapterOptions adapter;
            std::string text = argv[++at];
            auto comma = text.find(',');
            adapter.serial = text.substr(0, comma);
            std::string flag = comma == std::string::npos ? "" : text.substr(comma + 1);
            adapter.busy = flag == "busy";
            adapter.denied = flag == "denied";
            o.adapters.push_back(adapter);
        } else if (a == "--fault" && at + 1 < argc) {
            uint32_t marker = 0;
            usbemu::Fault f{};
            if (!usbemu::ParseFault(argv[++at], &marker, &f.kind, &f.nth)) {
                std::fprintf(stderr, "vorn_usb_testbed: bad fault %s\n", argv[at]);
                return 2;
            }
            faults.emplace(marker, f);
        } else if (a == "--stats" && at + 1 < argc) {
            o.statsFile = argv[++at];
        } else {
            std::fprintf(stderr, "usage: vorn_usb_testbed [--adapter SERIAL[,busy|,denied]]... "
                                 "[--fault V:KIND[@N]]... [--stats FILE] -- PROGRAM [ARGS...]\n");
            return 2;
        }
    }
    if (at >= argc) return Skip("no program to run");
    if (o.adapters.empty()) o.adapters.emplace_back();
    for (auto& adapter : o.adapters) adapter.faults = faults;
    o.program = at;
    return 0;
}

// The testbed runs under the preload library too (as under umockdev-wrapper),
// so that the uevents it sends reach the program's udev monitor: the first
// run starts itself again with it. 0 once preloaded, else the exit status.
int RunPreloaded(char** argv) {
    const std::string preload = PreloadLibrary();
    if (preload.empty()) return Skip("umockdev's preload library libumockdev-preload.so.0 is not installed");
    if (!getenv("VORN_TESTBED_PRELOADED")) {
        if (getenv("UMOCKDEV_DIR")) return Skip("already inside a umockdev testbed");
        std::string libs = preload;
        if (const char* old = getenv("LD_PRELOAD"); old && *old) libs += std::string(":") + old;
        setenv("LD_PRELOAD", libs.c_str(), 1);
        setenv("VORN_TESTBED_PRELOADED", "1", 1);
        AllowPreloadBeforeSanitizer();
        execv("/proc/self/exe", argv);
        return Skip(std::string("cannot run the testbed under the preload library: ") + std::strerror(errno));
    }
    unsetenv("VORN_TESTBED_PRELOADED");
    return 0;
}

// Adapter i as a device of the testbed: its node with the emulation behind
// it, and its sysfs record. "" or why not.
std::string AddAdapter(Testbed& t, const usbemu::AdapterOptions& o, std::size_t i, const std::string& rootDir,
                       bool dropPrivileges) {
    Node node;
    const unsigned devnum = static_cast<unsigned>(i + 2);
    char devnode[64], syspath[128];
    std::snprintf(devnode, sizeof devnode, "/dev/bus/usb/001/%03u", devnum);
    std::snprintf(syspath, sizeof syspath, "/devices/pci0000:00/0000:00:14.0/usb1/1-%zu", i + 1);
    node.devnode = devnode;
    node.syspath = std::string("/sys") + syspath;
    node.adapter = std::make_unique<usbemu::EmulatedAdapter>(o, devnum);
    GError* error = nullptr;
    if (!umockdev_testbed_attach_ioctl(t.bed, devnode, node.adapter->handler(), &error)) {
        std::string why = error ? error->message : "unknown error";
        g_clear_error(&error);
        return "umockdev cannot emulate " + node.devnode + ": " + why;
    }
    char text[2048];
    std::snprintf(text, sizeof text,
                  "P: %s\nN: bus/usb/001/%03u\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nE: DRIVER=usb\n"
                  "E: BUSNUM=001\nE: DEVNUM=%03u\nE: DEVNAME=%s\nE: PRODUCT=1209/5264/100\n"
                  "E: ID_SERIAL_SHORT=%s\n"
                  "A: busnum=1\\n\nA: devnum=%u\\n\nA: speed=480\\n\nA: bConfigurationValue=1\\n\n"
                  "A: bNumConfigurations=1\\n\nA: idVendor=1209\\n\nA: idProduct=5264\\n\n"
                  "A: manufacturer=%s\\n\nA: product=%s\\n\nA: serial=%s\\n\nH: descriptors=%s\n",
                  syspath, devnum, devnum, devnode, o.serial.c_str(), devnum, usbemu::kManufacturer,
                  usbemu::kProductText, o.serial.c_str(), node.adapter->DescriptorsHex().c_str());
    if (!umockdev_testbed_add_from_string(t.bed, text, &error)) {
        std::string why = error ? error->message : "unknown error";
        g_clear_error(&error);
        return "umockdev cannot add the adapter: " + why;
    }
    if (o.denied) chmod((rootDir + devnode).c_str(), 0);
    if (dropPrivileges) chmod((rootDir + "/ioctl" + devnode).c_str(), 0777);  // the emulation's socket
    t.nodes.push_back(std::move(node));
    return "";
}

// A copy of the file `path` in `folder` that every user may run; "" when it
// cannot be made.
std::string CopyForAll(const char* path, const std::string& folder) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "";
    const std::string name = std::string(path);
    const std::string copy = folder + "/" + name.substr(name.rfind('/') + 1);
    {
        std::ofstream out(copy, std::ios::binary);
        out << in.rdbuf();
        if (!out) return "";
    }
    return chmod(copy.c_str(), 0755) == 0 ? copy : "";
}

// The program, in the testbed (UMOCKDEV_DIR), as an unprivileged user when
// asked; -1 when it cannot be started.
pid_t StartProgram(char** argv, int program, const std::string& rootDir, const std::string& childTmp,
                   bool dropPrivileges) {
    const pid_t parent = getpid();
    pid_t child = fork();
    if (child != 0) return child;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    signal(SIGINT, SIG_DFL);
    signal(SIGQUIT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    signal(SIGHUP, SIG_DFL);
    setenv("UMOCKDEV_DIR", rootDir.c_str(), 1);
    if (dropPrivileges) {
        setenv("TMPDIR", childTmp.c_str(), 1);
        if (chdir(childTmp.c_str()) != 0 || setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) {
            std::fprintf(stderr, "SKIP: cannot run the program as an unprivileged user\n");
            _exit(kSkipStatus);
        }
    }
    execvp(argv[program], argv + program);
    std::fprintf(stderr, "vorn_usb_testbed: cannot run %s: %s\n", argv[program], std::strerror(errno));
    _exit(127);
}

void WriteStats(Testbed& t, const std::string& statsFile) {
    if (statsFile.empty()) return;
    std::ofstream out(statsFile);
    for (Node& node : t.nodes) {
        for (const auto& [marker, c] : node.adapter->TakeCounts()) {
            out << node.adapter->options().serial << " marker " << marker << " out_urbs " << c.outUrbs
                << " out_bytes " << c.outBytes << " in_urbs " << c.inUrbs << " in_bytes " << c.inBytes
                << " in_packets " << c.inPackets << " control_urbs " << c.controlUrbs << "\n";
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (const int status = ParseArguments(argc, argv, o)) return status;
    if (const int status = RunPreloaded(argv)) return status;

    // A denied node stays out of reach even for root: the program then runs
    // as an unprivileged user, so the testbed must lie where that user can
    // read it, not in a private temporary folder of the caller's.
    bool anyDenied = false;
    for (const auto& a : o.adapters) anyDenied = anyDenied || a.denied;
    const bool dropPrivileges = anyDenied && geteuid() == 0;
    if (dropPrivileges) setenv("TMPDIR", "/tmp", 1);

    Testbed t;
    t.bed = umockdev_testbed_new();
    if (!t.bed) return Skip("umockdev could not create a testbed");
    gchar* root = umockdev_testbed_get_root_dir(t.bed);
    const std::string rootDir = root;
    g_free(root);
    for (std::size_t i = 0; i < o.adapters.size(); ++i)
        if (const std::string why = AddAdapter(t, o.adapters[i], i, rootDir, dropPrivileges); !why.empty())
            return Skip(why);
    std::vector<std::unique_ptr<Unplug>> unplugs;
    for (std::size_t i = 0; i < t.nodes.size(); ++i) {
        unplugs.push_back(std::make_unique<Unplug>(Unplug{&t, i}));
        t.nodes[i].adapter->SetOnUnplug(ScheduleRemoval, unplugs.back().get());
    }

    std::string childTmp;  // the unprivileged program's temporary folder
    std::string programCopy;
    if (dropPrivileges) {
        chmod(rootDir.c_str(), 01777);  // its udev monitor makes a socket here
        childTmp = rootDir + "/tmp";
        mkdir(childTmp.c_str(), 01777);
        chmod(childTmp.c_str(), 01777);
        // The program may lie in a folder the unprivileged user cannot enter
        // (a private temporary folder of a checkout): it runs as a copy here.
        if (const std::string copy = CopyForAll(argv[o.program], childTmp); !copy.empty()) {
            programCopy = copy;
            argv[o.program] = programCopy.data();
        }
    }

    signal(SIGINT, SIG_IGN);  // Ctrl-C on the terminal is the program's
    signal(SIGQUIT, SIG_IGN);
    signal(SIGTERM, Forward);
    signal(SIGHUP, Forward);
    const pid_t child = StartProgram(argv, o.program, rootDir, childTmp, dropPrivileges);
    if (child < 0) return Skip(std::string("fork failed: ") + std::strerror(errno));
    g_child = child;

    // The testbed answers the child's requests while this loop runs.
    t.loop = g_main_loop_new(nullptr, FALSE);
    g_child_watch_add(child, ChildEnded, &t);
    g_main_loop_run(t.loop);
    g_main_loop_unref(t.loop);
    g_child = -1;

    WriteStats(t, o.statsFile);
    for (Node& node : t.nodes) umockdev_testbed_detach_ioctl(t.bed, node.devnode.c_str(), nullptr);
    g_object_unref(t.bed);
    return t.status;
}
