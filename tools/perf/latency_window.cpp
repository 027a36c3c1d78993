// latency_window.cpp -- key to picture in the game's window: presses Left and Right in turn
// through XTest and times, on CLOCK_MONOTONIC, each press until the X server holds the first
// picture that shows the submarine turned (XDamage says the window changed, XGetImage of the
// rows of the sea bed says which way the submarine faces). With --tone FIFO it presses Space
// instead and reads the sound stream that SDL's disk audio driver writes into FIFO, stamping
// each chunk as it arrives. A measuring tool for tools/perf/latency.sh, which starts the game
// and reads the records; nothing of the game is linked in.
//
// Usage: latency_window [--presses N] [--seed S] [--out FILE] [--tone FIFO --audio-out FILE]
//   The game must be in play with its submarine on the sea bed (latency.sh's recording takes it
//   there). Records, one a line, in seconds of CLOCK_MONOTONIC:
//     press KEY T_PRESS T_SYNCED T_SHOWN STATUS   STATUS: shown, unclear (a picture on the way
//                                                 could not be read), missed (none in 0.5 s)
//     chunk T_ARRIVED BYTES                       (--tone: a read of the sound stream)
// Exit 0 when it measured, 1 with one line on standard error when it could not.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "latency_window: %s\n", why.c_str());
  std::exit(1);
}

constexpr const char* kTitle = "Koralimbus 2";
constexpr uint32_t kSubmarine = 0xAAAAAA;  // the player's submarine: colour 7, light grey
constexpr int kPictureW = 640, kPictureH = 350;
// The sea bed: the submarine rests with its hull at rows 340 to 349 and its tower above.
constexpr int kBandTop = 328;

enum class Facing { kNone, kLeft, kRight, kUnclear };

struct Options {
  int presses = 200;
  unsigned seed = 1;
  std::string out = "-";
  std::string tone;      // the FIFO SDL's disk driver writes into
  std::string audioOut;  // where the samples read from it go
};

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Fail(a + " needs a value");
      return argv[++i];
    };
    if (a == "--presses") {
      o.presses = std::atoi(value().c_str());
      if (o.presses <= 0) Fail("--presses needs a positive number");
    } else if (a == "--seed") {
      o.seed = static_cast<unsigned>(std::strtoul(value().c_str(), nullptr, 10));
    } else if (a == "--out") {
      o.out = value();
    } else if (a == "--tone") {
      o.tone = value();
    } else if (a == "--audio-out") {
      o.audioOut = value();
    } else {
      Fail("no option " + a);
    }
  }
  if (!o.tone.empty() && o.audioOut.empty()) Fail("--tone needs --audio-out");
  return o;
}

Window FindWindow(Display* d, Window w) {
  char* name = nullptr;
  if (XFetchName(d, w, &name) && name != nullptr) {
    const bool ours = std::strcmp(name, kTitle) == 0;
    XFree(name);
    XWindowAttributes a{};
    if (ours && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) return w;
  }
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  Window found = 0;
  if (XQueryTree(d, w, &root, &parent, &children, &n)) {
    for (unsigned i = 0; i < n && found == 0; ++i) found = FindWindow(d, children[i]);
    if (children != nullptr) XFree(children);
  }
  return found;
}

class Watcher {
 public:
  Watcher(Display* d, Window w) : d_(d), w_(w) {
    int eventBase = 0, errorBase = 0;
    if (!XDamageQueryExtension(d, &eventBase, &errorBase)) Fail("the X server has no DAMAGE extension");
    damageEvent_ = eventBase + XDamageNotify;
    damage_ = XDamageCreate(d, w, XDamageReportNonEmpty);
    XSelectInput(d, w, StructureNotifyMask);
    Measure();
  }

  // The window's size and where the picture is in it: the largest 4:3 rectangle, centred, as
  // the window host shows it by default.
  void Measure() {
    XWindowAttributes a{};
    XGetWindowAttributes(d_, w_, &a);
    int x = 0, y = 0, w = a.width, h = a.height;
    if (static_cast<int64_t>(w) * 3 > static_cast<int64_t>(h) * 4) {
      w = static_cast<int>(static_cast<int64_t>(h) * 4 / 3);
      x = (a.width - w) / 2;
    } else {
      h = static_cast<int>(static_cast<int64_t>(w) * 3 / 4);
      y = (a.height - h) / 2;
    }
    px_ = x, py_ = y, pw_ = w, ph_ = h;
    bandY_ = py_ + kBandTop * ph_ / kPictureH;
    bandH_ = py_ + ph_ - bandY_;
  }

  // Waits up to `seconds` for the window to change; true with the time the change was seen.
  bool NextDamage(double seconds, double& seen) {
    const double end = Now() + seconds;
    for (;;) {
      while (XPending(d_) > 0) {
        const double t = Now();
        XEvent ev;
        XNextEvent(d_, &ev);
        if (ev.type == ConfigureNotify) Measure();
        if (ev.type == DestroyNotify) gone_ = true;
        if (ev.type == damageEvent_) {
          XDamageSubtract(d_, damage_, None, None);
          seen = t;
          return true;
        }
      }
      const double left = end - Now();
      if (left <= 0 || gone_) return false;
      pollfd p{ConnectionNumber(d_), POLLIN, 0};
      poll(&p, 1, std::max(1, static_cast<int>(left * 1000)));
    }
  }

  // Which way the submarine on the sea bed faces in the picture the server holds now. Its hull
  // is over a hundred picture columns long, longer than anything else that is its colour (the
  // fish, which pass through, are 30): the longest grey run of columns is the submarine, its
  // stern the end where the grey stands full height (the tail fin), its bow the end where the
  // nose's oval tapers to a point.
  Facing Read() {
    if (gone_) return Facing::kNone;
    XImage* img = XGetImage(d_, w_, px_, bandY_, static_cast<unsigned>(pw_), static_cast<unsigned>(bandH_), AllPlanes, ZPixmap);
    if (img == nullptr) return Facing::kNone;
    std::vector<int> height(static_cast<size_t>(pw_), 0);
    for (int y = 0; y < bandH_; ++y) {
      for (int x = 0; x < pw_; ++x) {
        if ((XGetPixel(img, x, y) & 0xFFFFFF) == kSubmarine) ++height[static_cast<size_t>(x)];
      }
    }
    XDestroyImage(img);
    int best = 0, bestStart = 0, run = 0;
    for (int x = 0; x <= pw_; ++x) {
      if (x < pw_ && height[static_cast<size_t>(x)] > 0) {
        ++run;
        continue;
      }
      if (run > best) best = run, bestStart = x - run;
      run = 0;
    }
    if (best < 90 * pw_ / kPictureW) return Facing::kNone;
    // The tower stands in the middle, the tallest; the stern's tail fin meets the hull in a
    // notch 43 picture columns from the tower's middle, where the bow side is full.
    const double column = static_cast<double>(pw_) / kPictureW, row = static_cast<double>(ph_) / kPictureH;
    int tallest = 0;
    for (int x = bestStart; x < bestStart + best; ++x) tallest = std::max(tallest, height[static_cast<size_t>(x)]);
    double sum = 0;
    int count = 0;
    for (int x = bestStart; x < bestStart + best; ++x) {
      if (height[static_cast<size_t>(x)] >= tallest - row) sum += x, ++count;
    }
    const double tower = sum / count;
    std::vector<int> sorted(height.begin() + bestStart, height.begin() + bestStart + best);
    std::nth_element(sorted.begin(), sorted.begin() + best / 2, sorted.end());
    const double hull = sorted[static_cast<size_t>(best / 2)];
    auto notched = [&](int side) {
      const int from = static_cast<int>(tower + side * 43 * column - 5 * column);
      const int to = static_cast<int>(tower + side * 43 * column + 5 * column);
      int least = tallest;
      for (int x = std::max(0, from); x <= std::min(pw_ - 1, to); ++x) least = std::min(least, height[static_cast<size_t>(x)]);
      return least < 0.6 * hull;
    };
    const bool left = notched(-1), right = notched(+1);
    if (left && !right) return Facing::kRight;
    if (right && !left) return Facing::kLeft;
    return Facing::kUnclear;
  }

 private:
  Display* d_;
  Window w_;
  bool gone_ = false;
  Damage damage_ = 0;
  int damageEvent_ = 0;
  int px_ = 0, py_ = 0, pw_ = 0, ph_ = 0, bandY_ = 0, bandH_ = 0;
};

// The sound stream, as SDL's disk driver writes it: read as it comes, each read stamped.
class Stream {
 public:
  Stream(const std::string& fifo, const std::string& out) {
    fd_ = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd_ < 0) Fail("cannot open " + fifo + ": " + std::strerror(errno));
    out_ = std::fopen(out.c_str(), "wb");
    if (out_ == nullptr) Fail("cannot write " + out + ": " + std::strerror(errno));
  }
  ~Stream() {
    if (out_ != nullptr) std::fclose(out_);
    if (fd_ >= 0) close(fd_);
  }
  int Fd() const { return fd_; }

  // Reads what is there; false once the writer has closed it.
  bool Drain(std::FILE* log) {
    char buf[65536];
    for (;;) {
      const ssize_t n = read(fd_, buf, sizeof buf);
      const double t = Now();
      if (n > 0) {
        std::fwrite(buf, 1, static_cast<size_t>(n), out_);
        std::fprintf(log, "chunk %.6f %zd\n", t, n);
        opened_ = true;
        continue;
      }
      if (n == 0) return !opened_;  // no writer: not yet, or gone
      return true;                  // EAGAIN: all read
    }
  }

 private:
  int fd_ = -1;
  std::FILE* out_ = nullptr;
  bool opened_ = false;
};

// The window may go away between a look and the next (the game ends): its errors are not ours.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

KeyCode Code(Display* d, KeySym k) { return XKeysymToKeycode(d, k); }

double Press(Display* d, KeySym key, double& synced) {
  const KeyCode code = Code(d, key);
  const double t = Now();
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  XSync(d, False);
  synced = Now();
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = Parse(argc, argv);
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) Fail("cannot open the display (DISPLAY is " + std::string(std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "unset") + ")");
  XSetErrorHandler(IgnoreErrors);
  int ev = 0, er = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(d, &ev, &er, &major, &minor)) Fail("the X server has no XTEST extension");
  std::FILE* log = o.out == "-" ? stdout : std::fopen(o.out.c_str(), "w");
  if (log == nullptr) Fail("cannot write " + o.out + ": " + std::strerror(errno));
  std::unique_ptr<Stream> stream;
  if (!o.tone.empty()) stream = std::make_unique<Stream>(o.tone, o.audioOut);

  // The window, once the game has opened it.
  Window w = 0;
  for (double end = Now() + 20; w == 0; ) {
    w = FindWindow(d, DefaultRootWindow(d));
    if (w == 0 && Now() > end) Fail("no window \"Koralimbus 2\" appeared in 20 s");
    if (stream) stream->Drain(log);
    if (w == 0) usleep(20000);
  }
  Watcher watch(d, w);
  XSetInputFocus(d, w, RevertToParent, CurrentTime);
  XSync(d, False);

  std::mt19937 random(o.seed);
  // Anywhere in the game's 10 ms frame, and in the window's cycle of pictures, which shows every
  // other frame (at most one picture a 1/60 s): 20 ms.
  std::uniform_real_distribution<double> phase(0.0, 0.020);
  auto pause = [&](double seconds) {
    const double end = Now() + seconds;
    for (;;) {
      double seen = 0;
      const double left = end - Now();
      if (left <= 0) break;
      if (stream) {
        pollfd p[2] = {{ConnectionNumber(d), POLLIN, 0}, {stream->Fd(), POLLIN, 0}};
        poll(p, 2, std::max(1, static_cast<int>(left * 1000)));
        stream->Drain(log);
        while (watch.NextDamage(0, seen)) {
        }
      } else {
        watch.NextDamage(left, seen);
      }
    }
  };

  // Play, with the submarine on the sea bed: a picture that shows it one way or the other.
  Facing facing = Facing::kNone;
  for (double end = Now() + 20; facing != Facing::kLeft && facing != Facing::kRight;) {
    double seen = 0;
    watch.NextDamage(0.05, seen);
    if (stream) stream->Drain(log);
    facing = watch.Read();
    if (Now() > end) Fail("the submarine did not reach the sea bed in 20 s");
  }
  // Still on its way down: it reaches the bed within a second of play.
  pause(1.5);
  facing = watch.Read();

  int measured = 0;
  if (stream) {
    // Facing the left wall at its left end, where a torpedo is gone two frames after its launch:
    // every Space launches one, and a launch sounds its tone for a frame.
    double synced = 0;
    Press(d, XK_Left, synced);
    pause(3.0);
    while (measured < o.presses) {
      const double t = Press(d, XK_space, synced);
      std::fprintf(log, "press space %.6f %.6f 0 sent\n", t, synced);
      ++measured;
      pause(0.040 + phase(random));
      if (watch.Read() == Facing::kNone) {
        pause(0.3);
        if (watch.Read() == Facing::kNone) break;  // play is over
      }
    }
  } else {
    int lost = 0;
    while (measured < o.presses) {
      const bool right = facing == Facing::kLeft;
      const Facing want = right ? Facing::kRight : Facing::kLeft;
      double synced = 0;
      const double t = Press(d, right ? XK_Right : XK_Left, synced);
      const char* status = "missed";
      double shown = 0;
      bool unclear = false;
      for (;;) {
        double seen = 0;
        if (!watch.NextDamage(t + 0.5 - Now(), seen)) break;
        const Facing f = watch.Read();
        if (f == want) {
          status = unclear ? "unclear" : "shown";
          shown = seen;
          break;
        }
        if (f == Facing::kUnclear) unclear = true;
      }
      std::fprintf(log, "press %s %.6f %.6f %.6f %s\n", right ? "right" : "left", t, synced, shown, status);
      if (shown > 0) {
        facing = want;
        measured += !unclear;
        lost = 0;
      } else {
        const Facing f = watch.Read();
        if (f == Facing::kLeft || f == Facing::kRight) facing = f;
        if (f == Facing::kNone && ++lost >= 3) break;  // play is over: the level has ended
      }
      // The next press at a moment drawn at random against the game's frame.
      pause(0.015 + phase(random));
    }
  }

  // Esc ends play; a Return then leaves the loss screen, where play ended by itself.
  double synced = 0;
  Press(d, XK_Escape, synced);
  pause(0.3);
  Press(d, XK_Return, synced);
  if (stream) {
    // Read on until the game closes the stream, so that its writes never meet a closed pipe.
    for (double end = Now() + 10; Now() < end;) {
      pollfd p{stream->Fd(), POLLIN, 0};
      poll(&p, 1, 50);
      if (!stream->Drain(log)) break;
    }
  }
  if (log != stdout) std::fclose(log);
  XCloseDisplay(d);
  std::fprintf(stderr, "latency_window: %d presses measured\n", measured);
  return measured > 0 ? 0 : 1;
}
