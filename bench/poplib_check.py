#!/usr/bin/env python3
"""The same POP3 dialogue as Melder's header pass, in a minimal poplib script.

  poplib_check.py PORT STATE_FILE first|steady [LINES]

Login with USER/PASS, "stat", then per message "uidl n"; for a UIDL not yet
known "top n LINES" and "list n"; "quit". The UIDLs seen are kept in
STATE_FILE for the steady run (every message known). Prints
"RESULT wall_ms=<ms> cpu_ms=<ms> count=<new messages>", timed from connect
to quit (CPU = user + system time of the dialogue).
"""
import json
import poplib
import resource
import sys
import time


def main():
    port, state_file, phase = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    lines = int(sys.argv[4]) if len(sys.argv) > 4 else 1
    known = set()
    if phase == "steady":
        with open(state_file) as f:
            known = set(json.load(f))

    def cpu():
        u = resource.getrusage(resource.RUSAGE_SELF)
        return (u.ru_utime + u.ru_stime) * 1000.0

    cpu_start = cpu()
    start = time.perf_counter()
    pop = poplib.POP3("127.0.0.1", port)
    pop.user("hans")
    pop.pass_("geheim")
    count = pop.stat()[0]
    seen, new = [], 0
    for i in range(1, count + 1):
        uidl = pop.uidl(i).split()[2].decode("latin-1")
        seen.append(uidl)
        if uidl in known:
            continue
        pop.top(i, lines)
        pop.list(i)
        new += 1
    pop.quit()
    wall = (time.perf_counter() - start) * 1000.0
    cpu_ms = cpu() - cpu_start

    with open(state_file, "w") as f:
        json.dump(seen, f)
    print("RESULT wall_ms=%.3f cpu_ms=%.3f count=%d" % (wall, cpu_ms, new))


if __name__ == "__main__":
    main()
