#!/usr/bin/env python3
"""Hostile data against the game: mutated level, template and project files through
`crownland validate`, then short autoplayed games on the mutants that validate.

Every run is a process of its own, watched for its exit, its time and its peak memory.
A crash is a death by signal or an exit other than 0 (accepted), 1 (the game said it could
not run) or 2 (refused with a message); a hang is a run past its time limit.

    scripts/fuzz.py --binary build/rel/app/crownland [--files 5000] [--games 300] [--jobs 6]
"""
import argparse
import os
import random
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

# Whole values put where a value stood, so that the file stays JSON and reaches the loader.
HOSTILE = [
    "1e400", "-1e400", "1e308", "-1e6", "2147483648", "-2147483649", "123456789012345678901234567890",
    "[1e400, 0, 0]", "[2147483648, 0, -1e6]", "[-1e6, 0]", "[1838, 0]", "[0, 4294967296]",
    "[" * 300 + "]" * 300, "[" * 100000 + "]" * 100000, '{"a": ' * 5000 + "1" + "}" * 5000,
    '"/dev/zero"', '"/etc/passwd"', '"/etc/passwd.json"', '"../../etc/passwd.json"', '"templates/../../x.json"',
    '"@Obj:"', '"@:"', '"@"', '"\\u001b[2J\\nline\\ttab\\u0007"', '""', "null", "true", "-0", "1e-400", "{}", "[]",
]
PIECES = ["{", "}", "[", "]", ",", ":", '"', "@", "null", "1e999", "-1", "\\u0000", "true", "[[[[", "/", "1e400"]
NUMBER = re.compile(r"-?\d+(\.\d+)?([eE][-+]?\d+)?")


def mutate(text, name, templates, rng):
    """One to four edits of a file's text."""
    for _ in range(rng.randint(1, 4)):
        if not text:
            break
        at = rng.randrange(len(text))
        kind = rng.random()
        if kind < 0.25:
            # A number scaled far out: huge coordinates, counts, durations.
            numbers = list(NUMBER.finditer(text))
            if numbers:
                m = rng.choice(numbers)
                scaled = float(m.group()) * 10 ** rng.randint(1, 12) * rng.choice([1, -1])
                text = text[:m.start()] + repr(scaled) + text[m.end():]
        elif kind < 0.5:
            colon = text.find(": ", at)
            if colon >= 0:
                end = min([i for i in (text.find(c, colon + 2) for c in ",}]") if i >= 0] or [len(text)])
                text = text[:colon + 2] + rng.choice(HOSTILE) + text[end:]
        elif kind < 0.6:
            # A template named by a field points back at itself or at another.
            refs = list(re.finditer(r'"(templates|resources|levels|scenes)/[^"]*\.json"', text))
            if refs:
                m = rng.choice(refs)
                target = name if rng.random() < 0.6 else rng.choice(templates)
                text = text[:m.start()] + '"' + target + '"' + text[m.end():]
        elif kind < 0.7:
            text = text[:at] + text[at + 1 + rng.randrange(8):]
        elif kind < 0.8:
            text = text[:at] + rng.choice(PIECES) + text[at:]
        elif kind < 0.9:
            text = text[:at] + chr(rng.randrange(128)) + text[at + 1:]
        else:
            start = rng.randrange(len(text))
            text = text[:at] + text[start:start + rng.randrange(200)] + text[at:]
    return text


class Runner:
    def __init__(self, limit_seconds, cap_mb):
        self.limit = limit_seconds
        self.cap = cap_mb << 20

    def _cap(self):
        # A runaway run fails inside its cap instead of taking the machine's memory.
        resource.setrlimit(resource.RLIMIT_AS, (self.cap, self.cap))

    def run(self, args, env=None):
        """(outcome, exit code, peak KB, stderr tail); outcome is ok, refused, failed, crash or hang."""
        err = tempfile.TemporaryFile()
        p = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=err, env=env, start_new_session=True,
                             preexec_fn=self._cap)
        timed_out = threading.Event()

        def kill():
            timed_out.set()
            try:
                os.killpg(p.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass

        timer = threading.Timer(self.limit, kill)
        timer.start()
        _, status, usage = os.wait4(p.pid, 0)
        timer.cancel()
        p.returncode = 0  # reaped here, not by Popen
        err.seek(0)
        tail = err.read()[-600:].decode("utf-8", "replace")
        err.close()
        peak = usage.ru_maxrss
        if timed_out.is_set():
            return "hang", None, peak, tail
        if os.WIFSIGNALED(status):
            return "crash", -os.WTERMSIG(status), peak, tail
        code = os.WEXITSTATUS(status)
        outcome = {0: "ok", 1: "failed", 2: "refused"}.get(code, "crash")
        if code == 1 and "internal error" in tail:
            outcome = "crash"
        return outcome, code, peak, tail


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--binary", default=str(ROOT / "build/rel/app/crownland"))
    ap.add_argument("--assets", default=str(ROOT / "assets"))
    ap.add_argument("--files", type=int, default=5000)
    ap.add_argument("--games", type=int, default=300)
    ap.add_argument("--seconds", type=int, default=20, help="game time of each short game")
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--limit-mb", type=int, default=200, help="peak memory a run may reach")
    ap.add_argument("--keep", default="build/fuzz", help="where failing cases are kept")
    ap.add_argument("--timeout", type=int, default=60, help="seconds after which a run counts as hung")
    ap.add_argument("--cap-mb", type=int, default=4096, help="address space a run may take before it fails")
    a = ap.parse_args()

    assets = Path(a.assets)
    files = sorted(str(p.relative_to(assets)) for p in assets.glob("levels/*.json"))
    templates = sorted(str(p.relative_to(assets)) for p in assets.glob("templates/*.json"))
    targets = files + templates + ["project.json", "scenes.json"]
    scenes = __import__("json").load(open(assets / "scenes.json"))["scenes"]
    levels = max(1, len(scenes) - 1)
    keep = Path(a.keep)
    if keep.exists():
        shutil.rmtree(keep)
    keep.mkdir(parents=True)

    rng = random.Random(a.seed)
    cases = []
    for i in range(a.files):
        name = rng.choice(targets)
        original = (assets / name).read_text(encoding="utf-8")
        cases.append((i, name, mutate(original, name, templates, rng)))

    work = Path(tempfile.mkdtemp(prefix="crownland-fuzz-"))
    # A copy of its own: a rebuild during the run does not pull the binary from under it.
    shutil.copy2(a.binary, work / "crownland")
    a.binary = str(work / "crownland")
    runner = Runner(a.timeout, a.cap_mb)
    env = dict(os.environ)
    for var in ("DISPLAY", "WAYLAND_DISPLAY", "CROWNLAND_ASSETS"):
        env.pop(var, None)
    env["XDG_DATA_HOME"] = str(work / "data")  # never the user's own progress
    lock = threading.Lock()
    free = list(range(a.jobs))

    def copy_for(slot):
        root = work / f"assets-{slot}"
        if not root.exists():
            shutil.copytree(assets, root)
        return root

    def with_mutant(case, action):
        with lock:
            slot = free.pop()
        try:
            root = copy_for(slot)
            _, name, text = case
            (root / name).write_bytes(text.encode("utf-8", "surrogatepass"))
            try:
                return action(root)
            finally:
                shutil.copyfile(assets / name, root / name)
        finally:
            with lock:
                free.append(slot)

    def validate(case):
        return with_mutant(case, lambda root: runner.run([a.binary, "validate", "--assets", str(root)], env))

    def play(case_and_level):
        case, level = case_and_level
        return with_mutant(case, lambda root: runner.run(
            [a.binary, "sim", "--assets", str(root), "--level", str(level), "--seconds", str(a.seconds), "--autoplay",
             "--seed", str(case[0])], env))

    tally = {}
    peak = [0, ""]
    bad = []

    def account(stage, case, result):
        outcome, code, kb, tail = result
        tally[(stage, outcome)] = tally.get((stage, outcome), 0) + 1
        if kb > peak[0]:
            peak[0], peak[1] = kb, f"{stage} #{case[0]} ({case[1]})"
        # A game refusing data that validated means validation missed something: shown too.
        if outcome in ("crash", "hang") or kb > a.limit_mb * 1024 or (stage == "game" and outcome != "ok"):
            bad.append((stage, case, outcome, code, kb, tail))
            (keep / f"{stage}-{case[0]}-{Path(case[1]).name}").write_bytes(case[2].encode("utf-8", "surrogatepass"))

    with ThreadPoolExecutor(a.jobs) as pool:
        results = list(pool.map(validate, cases))
    passed = []
    for case, result in zip(cases, results):
        account("validate", case, result)
        if result[0] == "ok":
            passed.append(case)

    games = []
    if passed:
        for k in range(a.games):
            case = passed[k % len(passed)]
            m = re.match(r"levels/Level (\d+)\.json", case[1])
            games.append((case, int(m.group(1)) if m else rng.randint(1, levels)))
    with ThreadPoolExecutor(a.jobs) as pool:
        results = list(pool.map(play, games))
    for (case, _), result in zip(games, results):
        account("game", case, result)
    shutil.rmtree(work, ignore_errors=True)

    def count(stage, outcome):
        return tally.get((stage, outcome), 0)

    print(f"validate: {len(cases)} fuzzed files: {count('validate', 'ok')} valid, {count('validate', 'refused')} refused, "
          f"{count('validate', 'failed')} failed to run, {count('validate', 'crash')} crashes, {count('validate', 'hang')} hangs")
    print(f"games:    {len(games)} short games ({a.seconds} s) on {min(len(passed), a.games)} valid mutants: "
          f"{count('game', 'ok')} ran, {count('game', 'refused')} refused, {count('game', 'failed')} failed to run, "
          f"{count('game', 'crash')} crashes, {count('game', 'hang')} hangs")
    print(f"peak memory of one run: {peak[0] / 1024:.0f} MB ({peak[1]}); limit {a.limit_mb} MB")
    for stage, case, outcome, code, kb, tail in bad[:20]:
        print(f"  {stage} #{case[0]} {case[1]}: {outcome} (exit {code}, {kb / 1024:.0f} MB) kept in {keep}\n    "
              + tail.strip().replace("\n", "\n    ")[-300:])
    crashes = sum(count(s, o) for s in ("validate", "game") for o in ("crash", "hang"))
    over = sum(1 for b in bad if b[4] > a.limit_mb * 1024)
    if len(bad) > 20:
        print(f"  ... and {len(bad) - 20} more in {keep}")
    return 1 if crashes or over or len(games) < a.games else 0


if __name__ == "__main__":
    sys.exit(main())
