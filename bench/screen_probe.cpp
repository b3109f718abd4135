// screen_probe: watches an X server from outside the program under test and times user actions
// to the frame on the screen that shows their result. Used by bench/screen_bench.sh.
//
// It reads commands from standard input, one per line, and answers each with one line on
// standard output ("ok ..." or "fail ..."). Every time is in milliseconds on CLOCK_MONOTONIC,
// the clock the viewer's paint log (ROWCRATE_PAINT_LOG) stamps its lines with.
//
//   log FILE                     the viewer's paint log to follow
//   click X Y | key COMBO | type TEXT
//                                XTest input; the moment it is sent is the start ("t0")
//   frame REGEX TIMEOUT_MS       waits for a paint-log line written after t0 that matches REGEX
//                                and then for the first damage on the screen inside that
//                                line's rect that arrives after it: the frame. The rect is
//                                grabbed then. Answers "ok frame=<ms> paint=<ms> colors=<n>
//                                hash=<h> line=<line>".
//   grab X Y W H                 hash and number of colours of a screen rectangle now
//   keystrokes TEXT GAP_MS REGEX_PREFIX TIMEOUT_MS
//                                types TEXT one key every GAP_MS; for each key waits (in the
//                                background) for the frame of a paint-log line matching
//                                REGEX_PREFIX followed by the text typed so far (or more),
//                                and answers the echo time of each key and the longest one;
//                                t0 becomes the last key.
//   ping WINDOW_ID PERIOD_MS     starts pinging the window (_NET_WM_PING) every PERIOD_MS; the
//   pingstop                     answer to pingstop is the longest and mean round trip: how
//                                long the program's event loop left the X server waiting.
//   file PATH TIMEOUT_MS         waits until the file exists (writers rename it into place
//                                when complete); answers the time since t0
//   quiet MS TIMEOUT_MS          waits until no damage arrived for MS; answers the time of the
//                                last damage since t0.
//   now                          the current time
//
// Damage is followed with the DAMAGE extension on the root window (raw rectangles), so every
// drawing any client makes on the screen is seen with the time it reached the probe.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <poll.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

namespace
{

double nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool intersects(const Rect &o) const
    {
        return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
    }
};

struct DamageHit {
    double time;
    Rect rect;
};

struct LogLine {
    double time;
    std::string text;
};

class Probe
{
  public:
    bool connect()
    {
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            return false;
        int eventBase = 0, errorBase = 0;
        if (!XDamageQueryExtension(m_display, &m_damageEvent, &errorBase))
            return false;
        int major = 0, minor = 0;
        if (!XTestQueryExtension(m_display, &eventBase, &errorBase, &major, &minor))
            return false;
        m_root = DefaultRootWindow(m_display);
        XDamageCreate(m_display, m_root, XDamageReportRawRectangles);
        // Ping answers are sent to the root window.
        XSelectInput(m_display, m_root, StructureNotifyMask | SubstructureNotifyMask);
        m_protocols = XInternAtom(m_display, "WM_PROTOCOLS", False);
        m_ping = XInternAtom(m_display, "_NET_WM_PING", False);
        XSync(m_display, False);
        return true;
    }

    void run()
    {
        std::string line;
        while (std::getline(std::cin, line)) {
            pump(0);
            std::istringstream in(line);
            std::string command;
            in >> command;
            std::string answer = dispatch(command, in, line);
            std::cout << answer << std::endl;
        }
    }

  private:
    std::string dispatch(const std::string &command, std::istringstream &in,
                         const std::string &line)
    {
        if (command == "log") {
            in >> m_logPath;
            m_logOffset = 0;
            m_logLines.clear();
            readLog();
            return "ok";
        }
        if (command == "click") {
            int x = 0, y = 0;
            in >> x >> y;
            snapshotBefore();
            XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
            XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
            XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
            XFlush(m_display);
            m_t0 = nowMs();
            return "ok t0=" + fmt(m_t0);
        }
        if (command == "key") {
            std::string combo;
            in >> combo;
            snapshotBefore();
            if (!sendCombo(combo))
                return "fail unknown key " + combo;
            m_t0 = nowMs();
            return "ok t0=" + fmt(m_t0);
        }
        if (command == "type") {
            const std::string text = line.size() > 5 ? line.substr(5) : std::string();
            snapshotBefore();
            for (char c : text) {
                if (!sendChar(c))
                    return std::string("fail cannot type ") + c;
            }
            m_t0 = nowMs();
            return "ok t0=" + fmt(m_t0);
        }
        if (command == "frame") {
            std::string pattern;
            double timeout = 0;
            in >> std::quoted(pattern) >> timeout;
            return frame(std::regex(pattern), m_t0, timeout);
        }
        if (command == "keystrokes") {
            std::string text, prefix;
            double gap = 0, timeout = 0;
            in >> std::quoted(text) >> gap >> std::quoted(prefix) >> timeout;
            return keystrokes(text, gap, prefix, timeout);
        }
        if (command == "ping") {
            unsigned long window = 0;
            in >> window >> m_pingPeriod;
            m_pingWindow = window;
            m_pingRounds.clear();
            m_pingOutstanding.clear();
            m_nextPing = nowMs();
            return "ok";
        }
        if (command == "pingstop") {
            // Answers still out count with their age so far.
            const double end = nowMs();
            std::vector<double> rounds = m_pingRounds;
            for (const auto &[seq, sent] : m_pingOutstanding)
                rounds.push_back(end - sent);
            m_pingWindow = 0;
            double longest = 0, sum = 0;
            for (double r : rounds) {
                longest = std::max(longest, r);
                sum += r;
            }
            return "ok longest=" + fmt(longest) +
                   " mean=" + fmt(rounds.empty() ? 0 : sum / rounds.size()) +
                   " count=" + std::to_string(rounds.size());
        }
        if (command == "quiet") {
            double quietMs = 0, timeout = 0;
            in >> quietMs >> timeout;
            const double deadline = nowMs() + timeout;
            for (;;) {
                const double last = m_damage.empty() ? m_t0 : std::max(m_t0, m_damage.back().time);
                if (nowMs() - last >= quietMs)
                    return "ok last=" + fmt(last - m_t0);
                if (nowMs() > deadline)
                    return "fail timeout";
                pump(5);
            }
        }
        if (command == "grab") {
            Rect r;
            in >> r.x >> r.y >> r.w >> r.h;
            const auto [hash, colours] = grab(r);
            return "ok colors=" + std::to_string(colours) + " hash=" + std::to_string(hash);
        }
        if (command == "file") {
            std::string path;
            double timeout = 0;
            in >> std::quoted(path) >> timeout;
            const double deadline = nowMs() + timeout;
            for (;;) {
                struct stat info {
                };
                if (::stat(path.c_str(), &info) == 0)
                    return "ok file=" + fmt(nowMs() - m_t0) +
                           " size=" + std::to_string(info.st_size);
                if (nowMs() > deadline)
                    return "fail timeout waiting for " + path;
                pump(2);
            }
        }
        if (command == "now")
            return "ok now=" + fmt(nowMs());
        return "fail unknown command " + command;
    }

    static std::string fmt(double v)
    {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.1f", v);
        return buffer;
    }

    /// The rect "rect=x,y,w,h" of a paint-log line.
    static std::optional<Rect> rectOf(const std::string &line)
    {
        const auto at = line.find(" rect=");
        if (at == std::string::npos)
            return std::nullopt;
        Rect r;
        if (std::sscanf(line.c_str() + at + 6, "%d,%d,%d,%d", &r.x, &r.y, &r.w, &r.h) != 4)
            return std::nullopt;
        return r;
    }

    /// A hash and the number of distinct colours of a screen rectangle.
    std::pair<unsigned long long, size_t> grab(const Rect &r)
    {
        XWindowAttributes attributes;
        XGetWindowAttributes(m_display, m_root, &attributes);
        Rect clipped = r;
        clipped.x = std::max(0, r.x);
        clipped.y = std::max(0, r.y);
        clipped.w = std::min(attributes.width, r.x + r.w) - clipped.x;
        clipped.h = std::min(attributes.height, r.y + r.h) - clipped.y;
        if (clipped.w <= 0 || clipped.h <= 0)
            return {0, 0};
        XImage *image =
            XGetImage(m_display, m_root, clipped.x, clipped.y, static_cast<unsigned>(clipped.w),
                      static_cast<unsigned>(clipped.h), AllPlanes, ZPixmap);
        if (!image)
            return {0, 0};
        unsigned long long hash = 1469598103934665603ULL;
        std::unordered_set<unsigned long> colours;
        for (int y = 0; y < clipped.h; ++y) {
            for (int x = 0; x < clipped.w; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                hash = (hash ^ pixel) * 1099511628211ULL;
                if (colours.size() < 4096)
                    colours.insert(pixel);
            }
        }
        XDestroyImage(image);
        return {hash, colours.size()};
    }

    void snapshotBefore()
    {
        pump(0);
        m_damage.clear();
    }

    /// Waits for the frame of the first paint-log line after `since` matching `pattern`.
    std::string frame(const std::regex &pattern, double since, double timeout)
    {
        const double deadline = nowMs() + timeout;
        std::optional<LogLine> matched;
        size_t scanned = 0;
        for (;;) {
            readLog();
            for (; !matched && scanned < m_logLines.size(); ++scanned) {
                const LogLine &l = m_logLines[scanned];
                if (l.time >= since && std::regex_search(l.text, pattern))
                    matched = l;
            }
            if (matched) {
                const std::optional<Rect> rect = rectOf(matched->text);
                if (!rect)
                    return "fail no rect in line " + matched->text;
                for (const DamageHit &hit : m_damage) {
                    if (hit.time >= matched->time && hit.rect.intersects(*rect)) {
                        const auto [hash, colours] = grab(*rect);
                        return "ok frame=" + fmt(hit.time - since) +
                               " paint=" + fmt(matched->time - since) +
                               " colors=" + std::to_string(colours) +
                               " hash=" + std::to_string(hash) + " line=" + matched->text;
                    }
                }
            }
            if (nowMs() > deadline)
                return matched ? "fail no frame after line " + matched->text
                               : "fail timeout waiting for a paint";
            pump(2);
        }
    }

    std::string keystrokes(const std::string &text, double gap, const std::string &prefix,
                           double timeout)
    {
        snapshotBefore();
        std::vector<double> sent(text.size(), 0);
        std::vector<double> echoed(text.size(), -1);
        std::vector<std::regex> patterns;
        for (size_t i = 0; i < text.size(); ++i)
            // A key counts as shown once the text holds it, also when a later key came with it.
            patterns.emplace_back(prefix + regexEscape(text.substr(0, i + 1)) + "[^\"]*\"");
        size_t next = 0;
        const double start = nowMs();
        double deadline = start + gap * text.size() + timeout;
        std::vector<size_t> scanned(text.size(), 0);
        std::vector<std::optional<LogLine>> lines(text.size());
        while (nowMs() < deadline) {
            if (next < text.size() && nowMs() >= start + gap * next) {
                sendChar(text[next]);
                sent[next] = nowMs();
                ++next;
            }
            readLog();
            bool all = next == text.size();
            for (size_t k = 0; k < next; ++k) {
                if (echoed[k] >= 0)
                    continue;
                for (; !lines[k] && scanned[k] < m_logLines.size(); ++scanned[k]) {
                    const LogLine &l = m_logLines[scanned[k]];
                    if (l.time >= sent[k] && std::regex_search(l.text, patterns[k]))
                        lines[k] = l;
                }
                if (lines[k]) {
                    const std::optional<Rect> rect = rectOf(lines[k]->text);
                    for (const DamageHit &hit : m_damage) {
                        if (rect && hit.time >= lines[k]->time && hit.rect.intersects(*rect)) {
                            echoed[k] = hit.time - sent[k];
                            break;
                        }
                    }
                }
                all = all && echoed[k] >= 0;
            }
            if (all)
                break;
            pump(1);
        }
        m_t0 = sent.empty() ? nowMs() : sent.back();
        std::string answer = "ok";
        double longest = 0;
        bool missing = false;
        std::string each;
        for (size_t k = 0; k < text.size(); ++k) {
            if (echoed[k] < 0)
                missing = true;
            longest = std::max(longest, echoed[k]);
            each += (k ? "," : "") + fmt(echoed[k]);
        }
        if (missing)
            answer = "fail some keys were not echoed";
        return answer + " longest=" + fmt(longest) + " echo=" + each + " last=" + fmt(m_t0);
    }

    static std::string regexEscape(const std::string &text)
    {
        static const std::string special = R"(\^$.|?*+()[]{})";
        std::string out;
        for (char c : text) {
            if (special.find(c) != std::string::npos)
                out += '\\';
            out += c;
        }
        return out;
    }

    bool sendCombo(const std::string &combo)
    {
        std::vector<KeyCode> codes;
        std::stringstream parts(combo);
        std::string part;
        while (std::getline(parts, part, '+')) {
            std::string name = part;
            if (part == "ctrl")
                name = "Control_L";
            else if (part == "shift")
                name = "Shift_L";
            else if (part == "alt")
                name = "Alt_L";
            const KeySym sym = XStringToKeysym(name.c_str());
            if (sym == NoSymbol)
                return false;
            const KeyCode code = XKeysymToKeycode(m_display, sym);
            if (code == 0)
                return false;
            codes.push_back(code);
        }
        for (KeyCode code : codes)
            XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        for (auto it = codes.rbegin(); it != codes.rend(); ++it)
            XTestFakeKeyEvent(m_display, *it, False, CurrentTime);
        XFlush(m_display);
        return true;
    }

    bool sendChar(char c)
    {
        const KeySym sym = static_cast<KeySym>(static_cast<unsigned char>(c));
        const KeyCode code = XKeysymToKeycode(m_display, sym);
        if (code == 0)
            return false;
        const bool shifted = XkbKeycodeToKeysymCompat(code, 0) != sym;
        const KeyCode shift = XKeysymToKeycode(m_display, XK_Shift_L);
        if (shifted)
            XTestFakeKeyEvent(m_display, shift, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        if (shifted)
            XTestFakeKeyEvent(m_display, shift, False, CurrentTime);
        XFlush(m_display);
        return true;
    }

    KeySym XkbKeycodeToKeysymCompat(KeyCode code, int index)
    {
        int perCode = 0;
        KeySym *syms = XGetKeyboardMapping(m_display, code, 1, &perCode);
        const KeySym sym = syms && index < perCode ? syms[index] : NoSymbol;
        XFree(syms);
        return sym;
    }

    void readLog()
    {
        if (m_logPath.empty())
            return;
        std::ifstream file(m_logPath, std::ios::binary);
        if (!file)
            return;
        file.seekg(static_cast<std::streamoff>(m_logOffset));
        std::string chunk((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        size_t start = 0;
        for (;;) {
            const size_t end = chunk.find('\n', start);
            if (end == std::string::npos)
                break;
            const std::string text = chunk.substr(start, end - start);
            m_logLines.push_back({std::strtod(text.c_str(), nullptr), text});
            start = end + 1;
        }
        m_logOffset += start;
    }

    void sendPing()
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = m_pingWindow;
        event.xclient.message_type = m_protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(m_ping);
        event.xclient.data.l[1] = CurrentTime;
        event.xclient.data.l[2] = static_cast<long>(m_pingWindow);
        event.xclient.data.l[3] = ++m_pingSeq;
        XSendEvent(m_display, m_pingWindow, False, NoEventMask, &event);
        XFlush(m_display);
        m_pingOutstanding.emplace_back(m_pingSeq, nowMs());
    }

    /// Reads X events for up to waitMs, recording damage and ping answers.
    void pump(double waitMs)
    {
        const double until = nowMs() + waitMs;
        do {
            if (m_pingWindow && nowMs() >= m_nextPing) {
                // One ping in flight at a time: a blocked program answers none until it runs.
                if (m_pingOutstanding.empty())
                    sendPing();
                m_nextPing = nowMs() + m_pingPeriod;
            }
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                const double t = nowMs();
                if (event.type == m_damageEvent + XDamageNotify) {
                    const auto *d = reinterpret_cast<XDamageNotifyEvent *>(&event);
                    m_damage.push_back({t, {d->area.x, d->area.y, d->area.width, d->area.height}});
                } else if (event.type == ClientMessage &&
                           event.xclient.message_type == m_protocols &&
                           static_cast<Atom>(event.xclient.data.l[0]) == m_ping) {
                    const long seq = event.xclient.data.l[3];
                    for (auto it = m_pingOutstanding.begin(); it != m_pingOutstanding.end(); ++it) {
                        if (it->first == seq) {
                            m_pingRounds.push_back(t - it->second);
                            m_pingOutstanding.erase(it);
                            break;
                        }
                    }
                }
            }
            const double left = until - nowMs();
            if (left <= 0)
                break;
            pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
            poll(&fd, 1, static_cast<int>(std::min(left, 1.0 * std::max(1.0, m_pingPeriod))) + 1);
        } while (nowMs() < until);
    }

    Display *m_display = nullptr;
    Window m_root = 0;
    int m_damageEvent = 0;
    Atom m_protocols = 0;
    Atom m_ping = 0;
    double m_t0 = 0;
    std::deque<DamageHit> m_damage;
    std::string m_logPath;
    size_t m_logOffset = 0;
    std::vector<LogLine> m_logLines;
    Window m_pingWindow = 0;
    double m_pingPeriod = 10;
    double m_nextPing = 0;
    long m_pingSeq = 0;
    std::vector<std::pair<long, double>> m_pingOutstanding;
    std::vector<double> m_pingRounds;
};

} // namespace

int main()
{
    Probe probe;
    if (!probe.connect()) {
        std::cerr << "screen_probe: no X display with the DAMAGE and XTEST extensions\n";
        return 1;
    }
    probe.run();
    return 0;
}
