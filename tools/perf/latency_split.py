#!/usr/bin/env python3
# latency_split.py -- key to picture and key to tone from the records of latency_window and the
# window host's own logs, all on CLOCK_MONOTONIC; for tools/perf/latency.sh.
# Usage:
#   latency_split.py picture PRESSES WAITS PICTURES...   one JSON line of a run's figures; a run
#       may be several games, each with its three files: PRESSES WAITS PICTURES PRESSES ...
#   latency_split.py tone PRESSES WAITS SAMPLES ...      the same for Fire to its tone
#   latency_split.py summary NAME FILE                   min / median / max over the runs in FILE
# PRESSES: latency_window's records. WAITS: KORALIMBUS_WAIT_LOG, the end of each of the game's
# waits (a frame reads its keys right after its wait). PICTURES: KORALIMBUS_PICTURE_LOG, the end
# of each present and what it took. SAMPLES: the sound stream read from SDL's disk driver,
# 32-bit floats, one channel.
import bisect, json, statistics, struct, sys

def pct(values, q):
    v = sorted(values)
    return v[min(len(v) - 1, int(round(q * (len(v) - 1))))]

def ms(x):
    return round(x * 1000, 3)

def describe(values):
    if not values:
        return None
    return {"n": len(values), "min": ms(min(values)), "mean": ms(statistics.fmean(values)),
            "p50": ms(pct(values, 0.5)), "p90": ms(pct(values, 0.9)), "p99": ms(pct(values, 0.99)),
            "max": ms(max(values))}

def read_presses(path):
    rows = []
    for line in open(path):
        f = line.split()
        if f and f[0] == "press":
            rows.append({"key": f[1], "t": float(f[2]), "synced": float(f[3]), "shown": float(f[4]), "status": f[5]})
    return rows

def read_column(path):
    try:
        return [[float(x) for x in line.split()] for line in open(path) if line.strip()]
    except FileNotFoundError:
        return []

def first_at_or_after(sorted_values, t):
    i = bisect.bisect_left(sorted_values, t)
    return sorted_values[i] if i < len(sorted_values) else None

def picture(files):
    total, server, read, to_present, present, to_shown = [], [], [], [], [], []
    held = statuses = 0
    counts = {}
    for presses, waits, pictures in zip(files[0::3], files[1::3], files[2::3]):
        ends = sorted(w[0] for w in read_column(waits))
        shows = sorted((p[0] - p[1] * 1e-6, p[0]) for p in read_column(pictures))
        starts = [s for s, _ in shows]
        for p in read_presses(presses):
            counts[p["status"]] = counts.get(p["status"], 0) + 1
            if p["status"] != "shown":
                continue
            total.append(p["shown"] - p["t"])
            server.append(p["synced"] - p["t"])
            # The frame that reads the key: the first whose wait ends after the X server had it.
            w = first_at_or_after(ends, p["synced"])
            # The present that brought the picture: the last to start before it was seen.
            i = bisect.bisect_right(starts, p["shown"]) - 1
            if w is None or i < 0 or starts[i] < w:
                continue
            start, end = shows[i]
            read.append(w - p["t"])
            to_present.append(start - w)
            present.append(end - start)
            to_shown.append(p["shown"] - end)
            held += start - w > 0.005
    return {"presses": counts, "total": describe(total), "to_server": describe(server),
            "to_frame": describe(read), "frame_to_present": describe(to_present),
            "held_back": [held, len(to_present)], "present": describe(present),
            "present_to_seen": describe(to_shown)}

def tone(files):
    total, read, placed = [], [], []
    counts = {"sounded": 0, "silent": 0}
    for presses, waits, samples in zip(files[0::3], files[1::3], files[2::3]):
        ends = sorted(w[0] for w in read_column(waits))
        chunks = []  # (arrival, samples so far once it has arrived)
        so_far = 0
        for line in open(presses):
            f = line.split()
            if f and f[0] == "chunk":
                so_far += int(f[2]) // 4
                chunks.append((float(f[1]), so_far))
        data = open(samples, "rb").read()
        n = len(data) // 4
        values = struct.unpack(f"<{n}f", data[: n * 4])
        if len(chunks) < 2:
            continue
        # A sample's time: when the disk driver handed its device buffer over, plus its place in
        # the buffer at the device's pace. The driver writes each buffer through stdio, whose
        # 4 kB buffer goes down the pipe as the write of the buffer after it comes: when a read
        # of 4 kB arrives, the stream's count has reached the read's end plus one device buffer,
        # the one that stayed behind. So sample m is at the time the count reached m + one
        # buffer, which is when the reads' count reached m: between reads, at the pace between
        # them.
        counts_at = [c for _, c in chunks]
        times_at = [t for t, _ in chunks]
        def time_of(m):
            i = min(max(bisect.bisect_left(counts_at, m), 1), len(counts_at) - 1)
            (c0, t0), (c1, t1) = (counts_at[i - 1], times_at[i - 1]), (counts_at[i], times_at[i])
            return t0 + (t1 - t0) * (m - c0) / (c1 - c0)
        # Tone starts: a sound after at least 2 ms of silence.
        onsets, quiet = [], 10 ** 9
        for m, v in enumerate(values):
            if v != 0.0:
                if quiet >= 96:
                    onsets.append(time_of(m))
                quiet = 0
            else:
                quiet += 1
        rows = read_presses(presses)
        for k, p in enumerate(rows):
            nxt = rows[k + 1]["t"] if k + 1 < len(rows) else float("inf")
            o = first_at_or_after(onsets, p["t"])
            # No tone comes sooner than a frame's placement delay after its key (12 ms and more):
            # one before the next press's time plus that is this press's.
            if o is None or o >= nxt + 0.012:
                counts["silent"] += 1
                continue
            counts["sounded"] += 1
            total.append(o - p["t"])
            w = first_at_or_after(ends, p["synced"])
            if w is not None and w < o:
                read.append(w - p["t"])
                placed.append(o - w)
    return {"presses": counts, "total": describe(total), "to_frame": describe(read),
            "frame_to_tone": describe(placed)}

def summary(name, path):
    runs = [json.loads(line) for line in open(path) if line.strip()]
    def col(*keys):
        out = []
        for r in runs:
            v = r
            for k in keys:
                v = v.get(k) if isinstance(v, dict) else None
            if v is not None:
                out.append(v)
        return out
    def row(label, values, unit=" ms"):
        if values:
            print(f"  {label:40} {min(values):.2f} / {statistics.median(values):.2f} / {max(values):.2f}{unit}")
    print(f"{name}: min / median / max over {len(runs)} runs")
    row("presses measured", col("total", "n"), "")
    for q in ("p50", "p90", "p99", "min", "max"):
        row(f"key to {'picture' if 'frame_to_present' in runs[0] else 'tone'}, {q}", col("total", q))
    if "frame_to_present" in runs[0]:
        row("press to the X server (round trip), p50", col("to_server", "p50"))
        row("press to the frame reading it, mean", col("to_frame", "mean"))
        row("press to the frame reading it, p50", col("to_frame", "p50"))
        row("that frame to its present's start, p50", col("frame_to_present", "p50"))
        row("that frame to its present's start, mean", col("frame_to_present", "mean"))
        row("held back a picture (>5 ms), % of presses", [100 * h / n for h, n in col("held_back") if n], " %")
        row("present, start to end, p50", col("present", "p50"))
        row("present, start to end, p99", col("present", "p99"))
        row("present's end to the damage seen, p50", col("present_to_seen", "p50"))
    else:
        row("press to the frame reading it, mean", col("to_frame", "mean"))
        row("press to the frame reading it, p50", col("to_frame", "p50"))
        row("that frame to the tone in the stream, p50", col("frame_to_tone", "p50"))
        row("that frame to the tone in the stream, min", col("frame_to_tone", "min"))
        row("that frame to the tone in the stream, max", col("frame_to_tone", "max"))

if __name__ == "__main__":
    mode = sys.argv[1] if len(sys.argv) > 1 else ""
    if mode in ("picture", "tone") and len(sys.argv) >= 5 and (len(sys.argv) - 2) % 3 == 0:
        print(json.dumps((picture if mode == "picture" else tone)(sys.argv[2:])))
    elif mode == "summary" and len(sys.argv) == 4:
        summary(sys.argv[2], sys.argv[3])
    else:
        sys.exit("usage: latency_split.py picture|tone PRESSES WAITS PICTURES|SAMPLES ... | summary NAME FILE")
