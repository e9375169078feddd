#!/usr/bin/env python3
# Runs a command and prints its wall time and the CPU seconds of each of its
# threads (sampled from /proc every 2 ms until it exits). On a machine that
# other work keeps busy, the busiest thread's CPU time is the run's critical
# path: what its wall time would be with a free core per thread.
# Usage: thread-cpu.py COMMAND [ARG...]
import subprocess, sys, os, time, glob
tick = os.sysconf('SC_CLK_TCK')
p = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
cpu = {}
t0 = time.time()
while p.poll() is None:
    for f in glob.glob(f'/proc/{p.pid}/task/*/stat'):
        try:
            s = open(f).read().rsplit(')', 1)[1].split()
            cpu[f.split('/')[4]] = (int(s[11]) + int(s[12])) / tick
        except Exception:
            pass
    time.sleep(0.002)
wall = time.time() - t0
main = cpu.get(str(p.pid), 0)
others = sorted((v for k, v in cpu.items() if k != str(p.pid)), reverse=True)
print(f'wall {wall:.2f}  main thread {main:.2f} s  workers {sum(others):.2f} s ({", ".join(f"{x:.2f}" for x in others)})')
