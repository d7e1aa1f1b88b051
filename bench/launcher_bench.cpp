// Measures the launcher as the player feels it, side by side with the bare
// dialog (bare_dialog.cpp), on a virtual X display of its own:
//
//   start to dialog  from fork() to the MapNotify of the window titled
//                    "Gladmere Launcher"; the dialog is then closed with Escape
//   click to game    from the press and release of "Save and Play!" (sent with
//                    XTest) to the moment the stand-in game (bench_game.c)
//                    notes CLOCK_MONOTONIC at its start
//   peak memory      VmHWM of the program when its dialog has just been
//                    mapped, and again once it is drawn and waits for input
//
// Runs alternate between the programs, each in a fresh settings directory
// holding a realistic config.ini, with a pause between runs: X clients started
// back to back on Xvfb slow each other down by tens of milliseconds. Shared
// machines are noisy, so what counts is the median of the pairwise ratios.
// With --allegro, the bare dialog with Allegro started (allegro_dialog.cpp)
// runs in every pair as well, which tells Allegro's share from the launcher's.
// With --floor, so does the dependencies' floor (dependency_floor.cpp): that
// dialog with the settings file read and the display modes listed by Allegro
// itself, the least the launcher's work can cost with these libraries.
// With --slow-probe, the stand-in of a display whose monitor probe takes 1 s
// (probe_standin.c), the launcher runs once more in every pair with it
// preloaded; the stand-in notes each polling request that reaches it.
//
// With --wine, the three are the Windows builds of the same programs, each
// started as "WINE program.exe" in the one Wine prefix that WINEPREFIX
// names, whose server is kept running. The settings directory is then the
// prefix's %APPDATA%\Tallowick\Gladmere, and only start to dialog and the
// memory at the map are measured: the stand-in game is a Linux program.
// Before the first pair each program runs once unmeasured, as Wine's
// services and desktop start with the first program of a display.
//
//   launcher-bench --launcher PATH --bare PATH --game PATH [--allegro PATH]
//                  [--floor PATH] [--slow-probe LIBRARY] [--wine PATH]
//                  [--pairs N] [--pause SECONDS] [--screen WxHxD]

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "defaults_ini.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char **environ;

namespace {

const char dialog_title[] = "Gladmere Launcher";
const char floor_name[] = "dependencies' floor";
const char slow_probe_name[] = "launcher, 1 s probe";
// "Save and Play!" spans x 200..320, y 158..183 of the dialog.
const int button_x = 260;
const int button_y = 170;
// Long enough for a first map or a game start on a loaded machine; a run
// that takes longer has hung and is reported as failed.
const double give_up_seconds = 20.0;
// Between the dialog's map and the click: its first drawing is done and the
// event loop waits, so the click measures the button's path alone.
const double settle_seconds = 0.3;

double now() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

void sleep_for(double seconds) {
    timespec ts;
    ts.tv_sec = static_cast<time_t>(seconds);
    ts.tv_nsec = static_cast<long>((seconds - ts.tv_sec) * 1e9);
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

[[noreturn]] void die(const std::string &message) {
    std::fprintf(stderr, "launcher-bench: %s\n", message.c_str());
    std::exit(1);
}

// A player's config.ini: the defaults, played with for a while. Another
// screen size, windowed, quieter, the keys moved to W, A, S, D and the
// abilities to the arrows, a joystick.
std::string realistic_config() {
    const std::pair<const char *, const char *> changed[] = {
        {"screen_w", "1920"},    {"screen_h", "1080"},   {"fullscreen", "false"},
        {"music_volume", "0.7"}, {"sfx_volume", "0.85"}, {"key_left", "1"},
        {"key_right", "4"},      {"key_up", "23"},       {"key_down", "19"},
        {"key_ability0", "84"},  {"key_ability1", "82"}, {"key_ability2", "83"},
        {"key_ability3", "85"},  {"joy_stick", "0"},
    };
    std::string text = defaults_ini;
    for (const auto &line : changed) {
        const std::size_t at = text.find("\n" + std::string(line.first) + "=");
        if (at == std::string::npos)
            die(std::string("the defaults file has no key ") + line.first);
        const std::size_t value = text.find('=', at) + 1;
        text.replace(value, text.find('\n', value) - value, line.second);
    }
    return text;
}

struct Options {
    std::string launcher, bare, allegro, floor, slow_probe, game, wine;
    int pairs = 21;
    double pause = 0.5;
    std::string screen = "1024x768x24";
};

Options parse_options(int argc, char **argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc)
            die("missing value after " + a);
        const char *v = argv[++i];
        if (a == "--launcher")
            o.launcher = v;
        else if (a == "--bare")
            o.bare = v;
        else if (a == "--allegro")
            o.allegro = v;
        else if (a == "--floor")
            o.floor = v;
        else if (a == "--slow-probe")
            o.slow_probe = v;
        else if (a == "--game")
            o.game = v;
        else if (a == "--wine")
            o.wine = v;
        else if (a == "--pairs")
            o.pairs = std::atoi(v);
        else if (a == "--pause")
            o.pause = std::atof(v);
        else if (a == "--screen")
            o.screen = v;
        else
            die("unknown option " + a);
    }
    if (o.launcher.empty() || o.bare.empty() || o.game.empty() || o.pairs < 1)
        die("usage: launcher-bench --launcher PATH --bare PATH --game PATH [--allegro PATH] "
            "[--floor PATH] [--slow-probe LIBRARY] [--wine PATH] [--pairs N] [--pause S] "
            "[--screen WxHxD]");
    return o;
}

std::string absolute(const std::string &path) {
    char *real = realpath(path.c_str(), nullptr);
    if (!real)
        die("cannot find " + path);
    std::string out = real;
    std::free(real);
    return out;
}

// ---------------------------------------------------------------------------
// Processes

pid_t xvfb_pid = -1;

void stop_xvfb() {
    if (xvfb_pid > 0) {
        kill(xvfb_pid, SIGTERM);
        waitpid(xvfb_pid, nullptr, 0);
        xvfb_pid = -1;
    }
}

// Starts Xvfb on a display number it picks itself and returns ":N".
std::string start_xvfb(const std::string &screen) {
    int fds[2];
    if (pipe(fds) != 0)
        die("pipe failed");
    xvfb_pid = fork();
    if (xvfb_pid < 0)
        die("fork failed");
    if (xvfb_pid == 0) {
        close(fds[0]);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 1);
        dup2(null, 2);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const double deadline = now() + 30;
    while (now() < deadline) {
        if (poll(&p, 1, 100) > 0) {
            char c;
            ssize_t n = read(fds[0], &c, 1);
            if (n <= 0 || c == '\n')
                break;
            number += c;
        }
    }
    close(fds[0]);
    if (number.empty())
        die("Xvfb did not start");
    return ":" + number;
}

// Collects children that have ended: the programs measured and the games they
// started (this process adopts them as their subreaper).
void reap_ended() {
    for (;;) {
        int status;
        pid_t pid = waitpid(-1, &status, WNOHANG);
        if (pid <= 0)
            return;
        if (pid == xvfb_pid) {
            xvfb_pid = -1;
            die("Xvfb ended");
        }
    }
}

// True when pid has ended by the deadline; it is collected then.
bool wait_exit(pid_t pid, double deadline) {
    for (;;) {
        int status;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno == ECHILD))
            return true;
        if (now() > deadline)
            return false;
        sleep_for(0.0005);
    }
}

void kill_and_collect(pid_t pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

long peak_memory_kb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmHWM:") == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

// ---------------------------------------------------------------------------
// One run's surroundings: a fresh account and working directory

struct Scene {
    std::string wine; // empty: native programs
    std::string root, home, config_home, work, stamp, probe_log;
    std::vector<std::string> env_text;
    std::vector<char *> envp;
};

void write_file(const std::string &path, const char *text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out)
        die("cannot write " + path);
}

void make_dirs(const std::string &path) {
    for (std::size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/')
            mkdir(path.substr(0, i).c_str(), 0700);
}

void remove_tree(const std::string &path) {
    const std::string command = "rm -rf '" + path + "'";
    if (std::system(command.c_str()) != 0)
        die("cannot remove " + path);
}

// The Wine user's %APPDATA% as a Unix path.
std::string wine_appdata() {
    const char *prefix = std::getenv("WINEPREFIX");
    if (!prefix || prefix[0] != '/')
        die("--wine needs WINEPREFIX, an absolute path, set");
    const std::string users = std::string(prefix) + "/drive_c/users";
    DIR *dir = opendir(users.c_str());
    if (!dir)
        die("no users in the Wine prefix " + std::string(prefix));
    std::string user;
    while (dirent *e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != ".." && name != "Public")
            user = name;
    }
    closedir(dir);
    if (user.empty())
        die("no user in the Wine prefix " + std::string(prefix));
    return users + "/" + user + "/AppData/Roaming";
}

// extra: more of the environment, for this program alone.
void prepare_scene(Scene &s, const std::string &base, const std::string &game,
                   const std::string &display, const std::vector<std::string> &extra) {
    s.root = base + "/run";
    remove_tree(s.root);
    s.home = s.root + "/home";
    s.config_home = s.home + "/.config";
    s.work = s.root + "/work";
    s.stamp = s.root + "/game.stamp";
    s.probe_log = s.root + "/probe.log";
    std::string settings = s.config_home + "/Tallowick/Gladmere";
    if (!s.wine.empty()) {
        const std::string appdata = wine_appdata();
        remove_tree(appdata + "/Tallowick");
        settings = appdata + "/Tallowick/Gladmere";
    }
    make_dirs(settings);
    make_dirs(s.work);
    write_file(settings + "/config.ini", realistic_config().c_str());
    if (symlink(game.c_str(), (s.work + "/Gladmere.exe").c_str()) != 0)
        die("cannot place the game");

    s.env_text.clear();
    for (char **e = environ; *e; ++e) {
        const std::string v = *e;
        // Wine keeps the home: the prefix is found through it.
        if (((v.rfind("HOME=", 0) == 0 || v.rfind("XDG_CONFIG_HOME=", 0) == 0) && s.wine.empty()) ||
            v.rfind("DISPLAY=", 0) == 0 || v.rfind("BENCH_GAME_STAMP=", 0) == 0 ||
            v.rfind("LD_PRELOAD=", 0) == 0 || v.rfind("PROBE_", 0) == 0)
            continue;
        s.env_text.push_back(v);
    }
    if (s.wine.empty()) {
        s.env_text.push_back("HOME=" + s.home);
        s.env_text.push_back("XDG_CONFIG_HOME=" + s.config_home);
    }
    s.env_text.push_back("DISPLAY=" + display);
    s.env_text.push_back("BENCH_GAME_STAMP=" + s.stamp);
    for (const std::string &v : extra)
        s.env_text.push_back(v);
    if (!extra.empty())
        s.env_text.push_back("PROBE_LOG=" + s.probe_log);
    s.envp.clear();
    for (auto &v : s.env_text)
        s.envp.push_back(&v[0]);
    s.envp.push_back(nullptr);
}

// ---------------------------------------------------------------------------
// X

int ignore_x_error(Display *, XErrorEvent *) { return 0; }

void drain_events(Display *d) {
    XSync(d, False);
    while (XPending(d)) {
        XEvent ev;
        XNextEvent(d, &ev);
    }
}

bool has_dialog_title(Display *d, Window w) {
    char *name = nullptr;
    bool match = false;
    if (XFetchName(d, w, &name) && name) {
        match = std::strcmp(name, dialog_title) == 0;
        XFree(name);
    }
    return match;
}

// Waits for the dialog's MapNotify on the root window. Sets the window and
// the time the event arrived; false when the program ended or hung first.
bool wait_for_dialog(Display *d, pid_t pid, Window &dialog, double &mapped_at) {
    const double deadline = now() + give_up_seconds;
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    for (;;) {
        while (XPending(d)) {
            XEvent ev;
            XNextEvent(d, &ev);
            if (ev.type != MapNotify)
                continue;
            const double t = now();
            if (has_dialog_title(d, ev.xmap.window)) {
                dialog = ev.xmap.window;
                mapped_at = t;
                return true;
            }
        }
        if (now() > deadline)
            return false;
        // Ended without a dialog: left as a zombie for the caller to collect.
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == pid)
            return false;
        poll(&p, 1, 2);
    }
}

void press_escape(Display *d, Window dialog) {
    XSetInputFocus(d, dialog, RevertToPointerRoot, CurrentTime);
    const KeyCode escape = XKeysymToKeycode(d, XK_Escape);
    XTestFakeKeyEvent(d, escape, True, CurrentTime);
    XTestFakeKeyEvent(d, escape, False, CurrentTime);
    XFlush(d);
}

void point_at_button(Display *d, Window dialog) {
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(d, dialog, DefaultRootWindow(d), button_x, button_y, &x, &y, &child);
    XTestFakeMotionEvent(d, DefaultScreen(d), x, y, CurrentTime);
    XSync(d, False);
}

// Sends the click and returns the moment it left for the server.
double click(Display *d) {
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    const double t = now();
    XFlush(d);
    return t;
}

// The game's own note of when it started, or a negative number when it did
// not run by the deadline.
double wait_for_game(const std::string &stamp) {
    const double deadline = now() + give_up_seconds;
    while (now() < deadline) {
        std::ifstream in(stamp);
        long long sec = 0;
        long nsec = 0;
        if (in >> sec >> nsec)
            return sec + nsec * 1e-9;
        sleep_for(0.0002);
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Runs

struct Sample {
    double start_ms = -1;
    double click_ms = -1;
    long mapped_kb = -1; // VmHWM when the dialog has just been mapped
    long drawn_kb = -1;  // VmHWM once the dialog is drawn and waiting
};

pid_t start_program(const std::string &program, Scene &s, double &started_at) {
    char *native[] = {const_cast<char *>(program.c_str()), nullptr};
    char *wine[] = {const_cast<char *>(s.wine.c_str()), const_cast<char *>(program.c_str()),
                    nullptr};
    char **argv = s.wine.empty() ? native : wine;
    started_at = now();
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(s.work.c_str()) != 0)
            _exit(126);
        if (!s.wine.empty()) {
            // Wine's output would only disturb the figures.
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
        }
        execve(argv[0], argv, s.envp.data());
        _exit(127);
    }
    if (pid < 0)
        die("fork failed");
    return pid;
}

// Start to dialog and peak memory at the map; the dialog is then closed with
// Escape.
// Starts the program and waits until its dialog is mapped; a program that
// shows no dialog is killed and false returned.
bool start_until_mapped(Display *d, const std::string &program, Scene &s, pid_t &pid,
                        Window &dialog, double &started_at, double &mapped_at) {
    drain_events(d);
    pid = start_program(program, s, started_at);
    if (wait_for_dialog(d, pid, dialog, mapped_at))
        return true;
    kill_and_collect(pid);
    return false;
}

bool run_start(Display *d, const std::string &program, Scene &s, Sample &out) {
    pid_t pid;
    Window dialog;
    double started_at, mapped_at;
    if (!start_until_mapped(d, program, s, pid, dialog, started_at, mapped_at))
        return false;
    out.start_ms = (mapped_at - started_at) * 1e3;
    out.mapped_kb = peak_memory_kb(pid);
    press_escape(d, dialog);
    if (!wait_exit(pid, now() + give_up_seconds)) {
        kill_and_collect(pid);
        return false;
    }
    return true;
}

// Peak memory once drawn, then click to game: "Save and Play!" is clicked
// when the dialog has settled.
bool run_click(Display *d, const std::string &program, Scene &s, Sample &out) {
    pid_t pid;
    Window dialog;
    double started_at, mapped_at;
    if (!start_until_mapped(d, program, s, pid, dialog, started_at, mapped_at))
        return false;
    sleep_for(settle_seconds);
    out.drawn_kb = peak_memory_kb(pid);
    point_at_button(d, dialog);
    sleep_for(0.05);
    const double clicked_at = click(d);
    const double game_at = wait_for_game(s.stamp);
    const bool ended = wait_exit(pid, now() + give_up_seconds);
    if (!ended)
        kill_and_collect(pid);
    if (game_at < 0 || !ended)
        return false;
    out.click_ms = (game_at - clicked_at) * 1e3;
    return true;
}

// ---------------------------------------------------------------------------
// Report

double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string machine() {
    std::string cpu = "unknown CPU";
    std::ifstream info("/proc/cpuinfo");
    std::string line;
    while (std::getline(info, line)) {
        if (line.compare(0, 10, "model name") == 0) {
            cpu = line.substr(line.find(':') + 2);
            break;
        }
    }
    utsname u;
    uname(&u);
    std::ostringstream out;
    out << cpu << ", " << sysconf(_SC_NPROCESSORS_ONLN) << " cores, " << u.sysname << " "
        << u.release << " " << u.machine;
    return out.str();
}

struct Program {
    const char *name;
    std::string path;
    std::vector<Sample> samples;
    std::vector<std::string> env; // for this program alone
    int probed_starts = 0;        // runs with the probe's stand-in
    int polling_requests = 0;     // that reached it
};

// The polling requests the probe's stand-in noted in this run, one a line.
int polling_requests(const Scene &s) {
    std::ifstream log(s.probe_log);
    std::string line;
    int n = 0;
    while (std::getline(log, line))
        ++n;
    return n;
}

// One figure: median, min and max for each program, and for each the median
// of its ratios to the bare dialog (the last program) run in the same pair.
void report(const std::vector<Program> &programs, const char *title,
            double (*value)(const Sample &)) {
    std::printf("%s\n", title);
    const Program &bare = programs.back();
    for (const Program &p : programs) {
        std::vector<double> all, ratio;
        for (std::size_t i = 0; i < p.samples.size(); ++i) {
            const double x = value(p.samples[i]), y = value(bare.samples[i]);
            if (x < 0)
                continue;
            all.push_back(x);
            if (y > 0)
                ratio.push_back(x / y);
        }
        if (all.empty()) {
            std::printf("  %-22s no figures\n", p.name);
            continue;
        }
        std::printf("  %-22s %8.2f %8.2f %8.2f", p.name, median(all),
                    *std::min_element(all.begin(), all.end()),
                    *std::max_element(all.begin(), all.end()));
        if (&p != &bare && !ratio.empty())
            std::printf("   %6.3f", median(ratio));
        std::printf("\n");
    }
}

// The median over the pairs of a's start to dialog divided by b's.
double start_ratio(const Program &a, const Program &b) {
    std::vector<double> ratio;
    for (std::size_t i = 0; i < a.samples.size() && i < b.samples.size(); ++i)
        if (a.samples[i].start_ms > 0 && b.samples[i].start_ms > 0)
            ratio.push_back(a.samples[i].start_ms / b.samples[i].start_ms);
    return median(ratio);
}

} // namespace

int main(int argc, char **argv) {
    Options o = parse_options(argc, argv);
    // The bare dialog comes last: every ratio is to it.
    std::vector<Program> programs;
    programs.push_back({"launcher", absolute(o.launcher), {}, {}});
    if (!o.slow_probe.empty())
        programs.push_back({slow_probe_name,
                            absolute(o.launcher),
                            {},
                            {"LD_PRELOAD=" + absolute(o.slow_probe), "PROBE_SECONDS=1"}});
    if (!o.floor.empty())
        programs.push_back({floor_name, absolute(o.floor), {}, {}});
    if (!o.allegro.empty())
        programs.push_back({"dialog + Allegro", absolute(o.allegro), {}, {}});
    programs.push_back({"bare dialog", absolute(o.bare), {}, {}});
    const std::string game = absolute(o.game);

    // Games outlive the launcher that started them; they come back here to be
    // collected instead of piling up as zombies.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    const std::string display = start_xvfb(o.screen);
    std::atexit(stop_xvfb);
    signal(SIGINT, [](int) { std::exit(130); });
    signal(SIGTERM, [](int) { std::exit(143); });

    Display *d = XOpenDisplay(display.c_str());
    if (!d)
        die("cannot open display " + display);
    XSetErrorHandler(ignore_x_error);
    int event_base, error_base, major, minor;
    if (!XTestQueryExtension(d, &event_base, &error_base, &major, &minor))
        die("the X server has no XTEST");
    // Map events of every top-level window; no window manager runs here, so
    // the dialog's own map is what arrives.
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);

    char base_template[] = "/tmp/launcher-bench-XXXXXX";
    if (!mkdtemp(base_template))
        die("cannot make a temporary directory");
    const std::string base = base_template;
    Scene scene;
    if (!o.wine.empty())
        scene.wine = o.wine;

    std::printf("Launcher benchmark: %d pairs, %.1f s between runs, Xvfb %s\n", o.pairs, o.pause,
                o.screen.c_str());
    std::printf("machine: %s\n", machine().c_str());
    if (!o.wine.empty())
        std::printf("Windows programs under %s\n", o.wine.c_str());
    std::fflush(stdout);

    if (!o.wine.empty()) {
        for (Program &p : programs) {
            Sample ignored;
            prepare_scene(scene, base, game, display, p.env);
            if (!run_start(d, p.path, scene, ignored))
                die("a first run of " + p.path + " failed");
            reap_ended();
        }
    }

    for (Program &p : programs)
        p.samples.resize(o.pairs);
    int failed = 0;
    const bool progress = isatty(2);
    for (int pair = 0; pair < o.pairs; ++pair) {
        // The order turns from pair to pair, so no program always follows
        // the same other one.
        std::vector<Program *> order;
        for (std::size_t k = 0; k < programs.size(); ++k)
            order.push_back(&programs[(k + pair) % programs.size()]);
        for (auto run : {run_start, run_click}) {
            if (run == run_click && !o.wine.empty())
                continue;
            for (Program *p : order) {
                prepare_scene(scene, base, game, display, p->env);
                sleep_for(o.pause);
                if (!run(d, p->path, scene, p->samples[pair])) {
                    ++failed;
                    std::fprintf(stderr, "launcher-bench: a run of %s failed\n", p->path.c_str());
                }
                if (!p->env.empty()) {
                    ++p->probed_starts;
                    p->polling_requests += polling_requests(scene);
                }
                reap_ended();
            }
        }
        if (progress)
            std::fprintf(stderr, "\rpair %d/%d", pair + 1, o.pairs);
    }
    if (progress)
        std::fprintf(stderr, "\r%*s\r", 20, "");
    remove_tree(base);

    std::printf("\n%-24s %8s %8s %8s   %s\n", "", "median", "min", "max",
                "to bare (median of pairs)");
    report(programs, "start to dialog (ms)", [](const Sample &s) { return s.start_ms; });
    if (o.wine.empty())
        report(programs, "click to game (ms)", [](const Sample &s) { return s.click_ms; });
    report(programs, "peak memory when mapped (MiB)",
           [](const Sample &s) { return s.mapped_kb < 0 ? -1.0 : s.mapped_kb / 1024.0; });
    if (o.wine.empty())
        report(programs, "peak memory once drawn (MiB)",
               [](const Sample &s) { return s.drawn_kb < 0 ? -1.0 : s.drawn_kb / 1024.0; });
    // The launcher against its dependencies' floor, and on a display whose
    // monitor probe is slow against itself.
    const Program *floor = nullptr, *slow = nullptr;
    for (const Program &p : programs) {
        if (std::strcmp(p.name, floor_name) == 0)
            floor = &p;
        else if (std::strcmp(p.name, slow_probe_name) == 0)
            slow = &p;
    }
    if (floor || slow)
        std::printf("\nstart to dialog, median of the pairs' ratios\n");
    if (floor)
        std::printf("  launcher / dependencies' floor        %6.3f\n",
                    start_ratio(programs[0], *floor));
    if (slow) {
        std::printf("  launcher, 1 s probe / launcher        %6.3f\n",
                    start_ratio(*slow, programs[0]));
        std::printf(
            "polling requests (XRRGetScreenResources) with the 1 s probe: %d in %d starts\n",
            slow->polling_requests, slow->probed_starts);
    }
    if (failed)
        std::printf("\n%d run(s) failed and are left out\n", failed);

    XCloseDisplay(d);
    return failed ? 1 : 0;
}
