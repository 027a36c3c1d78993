// wakeup_late -- how late a thread that sleeps 10 ms at a time wakes while other threads of the
// same process work in short bursts, as a browser's drawing threads do. Nothing of the game is in
// it: it tells whether the machine itself holds a woken thread back, which sets a floor under the
// page's 99th percentile that no page can take off.
//
// Usage: wakeup_late [BUSY-THREADS [BURST-MS [WAKES]]]   (defaults 4, 2, 1500)
//   Each busy thread computes for BURST-MS, then sleeps 14 ms. Run it as it is and under
//   `chrt -r 1` (every thread then preempts at once): a machine that places a woken thread on an
//   idle processor shows about the same figures both ways.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

// A whole number from `least` to 100000 from the command line, or the fallback when it is absent.
bool Arg(int argc, char** argv, int index, long least, long fallback, long& value) {
  if (index >= argc) {
    value = fallback;
    return true;
  }
  char* end = nullptr;
  value = std::strtol(argv[index], &end, 10);
  return end != argv[index] && *end == '\0' && value >= least && value <= 100000;
}

}  // namespace

int main(int argc, char** argv) {
  long busy = 0, burst_ms = 0, wakes = 0;
  if (argc > 4 || !Arg(argc, argv, 1, 0, 4, busy) || !Arg(argc, argv, 2, 1, 2, burst_ms) ||
      !Arg(argc, argv, 3, 100, 1500, wakes) || busy > 256) {
    std::fprintf(stderr, "usage: wakeup_late [BUSY-THREADS [BURST-MS [WAKES]]] (up to 256 threads, at least 100 wakes)\n");
    return 2;
  }

  std::atomic<bool> done{false};
  std::vector<std::thread> workers;
  for (long i = 0; i < busy; ++i) {
    workers.emplace_back([&done, burst_ms] {
      while (!done.load(std::memory_order_relaxed)) {
        const auto end = Clock::now() + std::chrono::milliseconds(burst_ms);
        while (Clock::now() < end) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(14));
      }
    });
  }

  std::vector<double> late;
  late.reserve(static_cast<std::size_t>(wakes));
  for (long i = 0; i < wakes; ++i) {
    const auto due = Clock::now() + std::chrono::milliseconds(10);
    std::this_thread::sleep_until(due);
    late.push_back(Ms(Clock::now() - due).count());
  }
  done = true;
  for (auto& worker : workers) worker.join();

  std::sort(late.begin(), late.end());
  const auto at = [&late](double share) { return late[static_cast<std::size_t>(share * static_cast<double>(late.size() - 1))]; };
  // Held behind a burst shows as a wake about a burst late: count those on their own, since
  // how often it happens depends on where the threads happen to land.
  const auto held = std::count_if(late.begin(), late.end(), [](double ms) { return ms > 1.0; });
  std::printf("%ld busy threads, %ld ms bursts, %ld wakes: late by median %.3f ms, p99 %.3f ms, max %.3f ms; "
              "over 1 ms late %ld (%.1f %%)\n",
              busy, burst_ms, wakes, at(0.5), at(0.99), late.back(), static_cast<long>(held),
              100.0 * static_cast<double>(held) / static_cast<double>(wakes));
  return 0;
}
