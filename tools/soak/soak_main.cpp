// soak_main.cpp -- runs the soak for a number of frames from a seed and prints what it saw.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/soak.h"

// Turns the command line into soak options, times a single run and reduces its result to an exit
// status: 0 when no violation was counted, 1 otherwise, and 2 when an argument is refused before
// the run starts.
int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: koralimbus_soak FRAMES [SEED]\n");
    return 2;
  }
  soak::Options options;
  char* end = nullptr;
  options.frames = std::strtoull(argv[1], &end, 10);
  // "10k" stops the conversion at the k, so end misses the terminator; an empty argument converts
  // to 0 and fails the second test.
  if (*end != '\0' || options.frames == 0) {
    std::fprintf(stderr, "koralimbus_soak: FRAMES must be a positive whole number, not \"%s\"\n", argv[1]);
    return 2;
  }
  if (argc == 3) {
    options.seed = std::strtoull(argv[2], &end, 10);
    if (*end != '\0') {
      std::fprintf(stderr, "koralimbus_soak: SEED must be a whole number, not \"%s\"\n", argv[2]);
      return 2;
    }
  }
  const auto start = std::chrono::steady_clock::now();
  const soak::Result r = soak::Run(options);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Nothing separates the summary from "seconds", so its text must bring its own final line break.
  std::printf("seed %llu\n%sseconds %.1f\nframes per second %.0f\n",
              static_cast<unsigned long long>(options.seed), soak::Summary(r).c_str(), seconds,
              seconds > 0 ? static_cast<double>(r.frames) / seconds : 0.0);
  return r.violationCount == 0 ? 0 : 1;
}
