"""agentpipe figures against the scripted server (run through bench/agentpipe/run;
never a test): relay overhead per 1 KiB request against direct POSTs from a Wine
process, a 16 MiB line, 1,000 notifications in one write."""
import os
import statistics
import subprocess
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "tools", "agentpipe", "tests"))
from scripted_server import Answer, ScriptedServer  # noqa: E402

build = sys.argv[1]
wine_exec = os.path.join(build, "wine-exec")
exe = os.path.join(build, "Tolvar", "agentpipe.exe")
direct = os.path.join(build, "bin", "bench_agentpipe_direct.exe")


def script(rec):
    if b'"method":"n' in rec.body and b'"id"' not in rec.body:
        return Answer(202, b"")
    return Answer(200, b'{"jsonrpc":"2.0","id":1,"result":{}}')


srv = ScriptedServer(script)
N = 500
line = b'{"jsonrpc":"2.0","id":1,"method":"ping","params":{"pad":"'
line += b"x" * (1024 - len(line) - 3) + b'"}}'

base = float(subprocess.check_output([wine_exec, direct, str(srv.port), str(N)]).decode())

p = subprocess.Popen([wine_exec, exe, "--port", str(srv.port)], stdin=subprocess.PIPE,
                     stdout=subprocess.PIPE)
times = []
for _ in range(N):
    t = time.perf_counter()
    p.stdin.write(line + b"\n")
    p.stdin.flush()
    p.stdout.readline()
    times.append((time.perf_counter() - t) * 1000)
relay = statistics.median(times)
print(f"1 KiB request, median of {N}: through agentpipe {relay:.2f} ms, direct from Wine {base:.2f} ms, "
      f"overhead {relay - base:.2f} ms (target <= 2 ms)")

big = b'{"jsonrpc":"2.0","id":2,"method":"m","params":{"p":"' + b"x" * (16 << 20) + b'"}}'
before = len(srv.records)
p.stdin.write(big)
p.stdin.flush()
t = time.perf_counter()
p.stdin.write(b"\n")
p.stdin.flush()
srv.wait_for(before + 1, timeout=60)
posted = time.perf_counter() - t
p.stdout.readline()
print(f"16 MiB line: request arrived {posted * 1000:.0f} ms after its line feed (target <= 1000 ms)")

before = len(srv.records)
t = time.perf_counter()
p.stdin.write(b"".join(b'{"jsonrpc":"2.0","method":"n%d"}\n' % i for i in range(1000)))
p.stdin.flush()
srv.wait_for(before + 1000, timeout=120)
print(f"1,000 notifications in one write: all posted in {(time.perf_counter() - t) * 1000:.0f} ms")
p.stdin.close()
p.wait(60)
srv.stop()
