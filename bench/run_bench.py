#!/usr/bin/env python3
"""Runs the mailbox benchmarks and prints a table. Called by bench/run.sh.

For each mailbox size a Dovecot on loopback is started with that many
generated messages. Melder's POP3 client (melder_check_bench) and a minimal
poplib script with the same dialogue then check it in turn, first with an
empty list (every message new) and then with every message known, each
run several times; the medians are compared. Bytes and commands on the
wire are counted by the LD_PRELOAD library melder_netcount for both
clients alike. Then the history file (saved and loaded by processes of their
own) is compared with `wc -l`
on the same file, and, when the program is built, the peak RSS of the
whole program during a first check of the largest mailbox is taken.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

RATIO_TARGET = 0.7
RSS_TARGET_KB = 60 * 1024
HISTORY_TARGET = 2.0


def parse_result(text):
    for line in text.splitlines():
        if line.startswith("RESULT "):
            return {k: float(v) for k, v in (p.split("=") for p in line.split()[1:])}
    raise RuntimeError("no RESULT line in:\n" + text)


def run_counted(cmd, netcount, scratch):
    count_file = os.path.join(scratch, "netcount.txt")
    if os.path.exists(count_file):
        os.unlink(count_file)
    env = dict(os.environ, LD_PRELOAD=netcount, NETCOUNT_FILE=count_file)
    proc = subprocess.run(cmd, env=env, capture_output=True, text=True)
    if proc.returncode != 0:
        raise RuntimeError("%s failed:\n%s%s" % (cmd[0], proc.stdout, proc.stderr))
    result = parse_result(proc.stdout)
    totals = {"sent": 0, "received": 0, "lines": 0}
    with open(count_file) as f:
        for line in f:
            for part in line.split():
                key, value = part.split("=")
                totals[key] += int(value)
    result.update(totals)
    return result


class Mailbox:
    def __init__(self, build, size):
        # Dovecot's high-performance mode: see the README.
        self.proc = subprocess.Popen([os.path.join(build, "melder_bench_mailbox"), str(size)],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                     env=dict(os.environ, BENCH_PRESTARTED="1"))
        line = self.proc.stdout.readline()
        if not line.startswith("PORT "):
            self.stop()
            raise RuntimeError("the benchmark mailbox did not start")
        self.port = int(line.split()[1])

    def stop(self):
        if self.proc.stdin:
            self.proc.stdin.close()
        self.proc.wait(timeout=120)


def bench_checks(args, scratch):
    rows = []
    check = os.path.join(args.build, "melder_check_bench")
    poplib_script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "poplib_check.py")
    for size in args.sizes:
        box = Mailbox(args.build, size)
        try:
            state_file = os.path.join(scratch, "poplib-state.json")
            # Dovecot builds its index on the first session; neither client pays for it.
            subprocess.run([sys.executable, poplib_script, str(box.port), state_file, "first", str(max(args.preview, 1))],
                           check=True, capture_output=True)
            runs = {(who, phase): [] for who in ("melder", "poplib") for phase in ("first", "steady")}
            # Short checks are noisy: the small mailboxes are checked more often.
            rounds = args.repeat * (5 if size <= 100 else 2 if size <= 1000 else 1)
            for _ in range(rounds):
                melder_dir = os.path.join(scratch, "melder")
                shutil.rmtree(melder_dir, ignore_errors=True)
                os.makedirs(melder_dir)
                for phase in ("first", "steady"):
                    runs[("melder", phase)].append(run_counted(
                        [check, "--port", str(box.port), "--dir", melder_dir, "--phase", phase,
                         "--preview", str(args.preview)], args.netcount, scratch))
                    runs[("poplib", phase)].append(run_counted(
                        [sys.executable, poplib_script, str(box.port), state_file, phase,
                         str(max(args.preview, 1))], args.netcount, scratch))
            for phase in ("first", "steady"):
                m = runs[("melder", phase)]
                p = runs[("poplib", phase)]
                mm = statistics.median(r["wall_ms"] for r in m)
                pm = statistics.median(r["wall_ms"] for r in p)
                expected_new = size if phase == "first" else 0
                if any(r["count"] != size for r in m) or any(r["count"] != expected_new for r in p):
                    raise RuntimeError("unexpected message counts at size %d (%s)" % (size, phase))
                rows.append({
                    "size": size, "phase": phase, "melder_ms": mm, "poplib_ms": pm, "ratio": mm / pm,
                    "melder_cpu": statistics.median(r["cpu_ms"] for r in m),
                    "poplib_cpu": statistics.median(r["cpu_ms"] for r in p),
                    "sent": m[-1]["sent"], "received": m[-1]["received"], "commands": m[-1]["lines"],
                    "poplib_commands": p[-1]["lines"], "rss_kb": max(r["hwm_kb"] for r in m),
                })
        finally:
            box.stop()
    return rows


def bench_history(args, scratch):
    """The history file at 65,535 records: saved by one process and loaded
    by the next, as a program end and the next start do, next to `wc -l`
    on the same file; and, from melder_history_bench, the cost of merely
    writing and reading back the same bytes."""
    once = os.path.join(args.build, "melder_history_once")
    path = os.path.join(scratch, "melder-bench.his")
    rounds = max(7, args.repeat)
    save, load, wc = [], [], []
    for _ in range(rounds):
        save.append(parse_result(subprocess.run([once, "save", path], check=True, capture_output=True,
                                                text=True).stdout)["ms"])
        result = parse_result(subprocess.run([once, "load", path], check=True, capture_output=True,
                                             text=True).stdout)
        if result["records"] != 65535:
            raise RuntimeError("the history file did not load whole")
        load.append(result["ms"])
        start = time.perf_counter()
        subprocess.run(["wc", "-l", path], check=True, capture_output=True)
        wc.append((time.perf_counter() - start) * 1000.0)

    out = subprocess.run([os.path.join(args.build, "melder_history_bench"),
                          "--benchmark_filter=BM_BytesWriteAndRead", "--benchmark_format=json",
                          "--benchmark_repetitions=%d" % rounds, "--benchmark_report_aggregates_only=true"],
                         env=dict(os.environ, MELDER_BENCH_DIR=scratch), check=True, capture_output=True, text=True)
    median = [b for b in json.loads(out.stdout)["benchmarks"] if b.get("aggregate_name") == "median"][0]
    bytes_ms = median["real_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[median["time_unit"]]
    return {"save_ms": statistics.median(save), "load_ms": statistics.median(load),
            "save_load_ms": statistics.median(a + b for a, b in zip(save, load)), "bytes_ms": bytes_ms,
            "wc_ms": statistics.median(wc), "bytes": os.path.getsize(path)}


def program_rss(args, scratch, size):
    """Peak RSS of the whole program during a first check; None when the
    program is not built or does not fetch headers."""
    melder = os.path.join(args.build, "melder")
    if not os.path.exists(melder):
        return None, "program not built"
    box = Mailbox(args.build, size)
    try:
        home = os.path.join(scratch, "program")
        shutil.rmtree(home, ignore_errors=True)
        os.makedirs(home)
        scrambled = subprocess.run([os.path.join(args.build, "melder_check_bench"), "--scramble", "geheim"],
                                   check=True, capture_output=True).stdout.rstrip(b"\n")
        ini = os.path.join(home, "melder.ini")
        with open(ini, "wb") as f:
            f.write(b"[Account]\r\nVersion=122\r\nHost=127.0.0.1\r\nPort=%d\r\nUser=hans\r\nPass=%s\r\n"
                    b"PassRemember=1\r\nPoll=0\r\nActive=1\r\n[Action]\r\nShowDialog=0\r\nDialogReadHeader=1\r\n"
                    b"MailPreview=%d\r\nPlaySound=0\r\nUseScrollLock=0\r\nCheckOnStartup=1\r\nStartMail=0\r\n"
                    % (box.port, scrambled, args.preview))
        log = os.path.join(home, "net.log")
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", DBUS_SESSION_BUS_ADDRESS="disabled:",
                   XDG_RUNTIME_DIR=home, XDG_CONFIG_HOME=home)
        env.pop("DISPLAY", None)
        proc = subprocess.Popen([melder, "-i", ini, "-l", log, "-p", "bench"], env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 600
        done = False
        while time.time() < deadline and proc.poll() is None:
            if os.path.exists(log):
                with open(log, "rb") as f:
                    text = f.read()
                if b": quit" in text:
                    done = True
                    break
            time.sleep(0.2)
        hwm = None
        try:
            with open("/proc/%d/status" % proc.pid) as f:
                for line in f:
                    if line.startswith("VmHWM:"):
                        hwm = int(line.split()[1])
        except OSError:
            pass
        proc.terminate()
        try:
            proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        if not done:
            return None, "the program did not finish a check"
        with open(log, "rb") as f:
            tops = f.read().count(b": top ")
        if tops < size:
            return None, "the program ran its check without the header pass (%d top commands)" % tops
        return hwm, ""
    finally:
        box.stop()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--netcount", required=True)
    ap.add_argument("--sizes", type=int, nargs="+", default=[100, 1000, 10000])
    ap.add_argument("--repeat", type=int, default=3)
    ap.add_argument("--preview", type=int, default=0)
    args = ap.parse_args()

    scratch = tempfile.mkdtemp(prefix="melder-bench-")
    try:
        rows = bench_checks(args, scratch)
        # On the disk (the save's fsync included) and, where there is one,
        # on a RAM disk (the CPU cost alone).
        histories = [("disk", bench_history(args, scratch))]
        if os.access("/dev/shm", os.W_OK):
            shm = tempfile.mkdtemp(prefix="melder-bench-", dir="/dev/shm")
            try:
                histories.append(("RAM disk", bench_history(args, shm)))
            finally:
                shutil.rmtree(shm, ignore_errors=True)
        rss, why = program_rss(args, scratch, max(args.sizes))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)

    print()
    print("Mail check against Dovecot on loopback (MailPreview=%d; medians of %d runs, five times as many for 100 "
          "messages and twice as many for 1,000)" % (args.preview, args.repeat))
    print("%7s %-7s %10s %10s %6s %6s %11s %11s %9s %10s %9s %7s" % (
        "msgs", "phase", "melder ms", "poplib ms", "ratio", "<=0.7", "melder CPU", "poplib CPU", "sent B",
        "received B", "commands", "RSS MB"))
    for r in rows:
        print("%7d %-7s %10.1f %10.1f %6.2f %6s %11.1f %11.1f %9d %10d %9d %7.1f" % (
            r["size"], r["phase"], r["melder_ms"], r["poplib_ms"], r["ratio"],
            "ok" if r["ratio"] <= RATIO_TARGET else "MISSED", r["melder_cpu"], r["poplib_cpu"], r["sent"],
            r["received"], r["commands"], r["rss_kb"] / 1024.0))
    print("(commands = lines sent, the dialogue's round trips; poplib sent the same number: %s)" %
          ("yes" if all(r["commands"] == r["poplib_commands"] for r in rows) else "no"))
    print("(CPU = user + system ms of the client during the check; RSS = peak RSS of the check")
    print(" process: the POP3 client without the user interface)")
    print()
    for where, history in histories:
        ratio = history["save_load_ms"] / history["wc_ms"]
        print("History file, 65,535 records (%.1f MB) on %s: save + load %.1f ms (save %.1f, load %.1f, "
              "each in a process of its own), wc -l %.1f ms, ratio %.2f (<= %.1f: %s)" % (
                  history["bytes"] / 1e6, where, history["save_load_ms"], history["save_ms"], history["load_ms"],
                  history["wc_ms"], ratio, HISTORY_TARGET, "ok" if ratio <= HISTORY_TARGET else "MISSED"))
        print("  the same bytes only written (synced, renamed) and read back with every line end found: "
              "%.1f ms, ratio %.2f to wc -l" % (history["bytes_ms"], history["bytes_ms"] / history["wc_ms"]))
    if rss is None:
        print("Whole program, first check of %d messages: peak RSS not measured (%s)" % (max(args.sizes), why))
    else:
        print("Whole program, first check of %d messages: peak RSS %.1f MB (<= 60 MB: %s)" % (
            max(args.sizes), rss / 1024.0, "ok" if rss <= RSS_TARGET_KB else "MISSED"))


if __name__ == "__main__":
    main()
