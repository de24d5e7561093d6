#!/usr/bin/env python3
"""The power-cut tests: the Linux program run in a small Linux guest whose power is cut at random
moments of a run, at its exit report and seconds after, on ext4 (also noauto_da_alloc) and XFS,
with the file's state checked after the file system's recovery. The same cuts with two planted
faults (every sync call a no-op; a plain write-then-rename program) must be caught, or the tests
fail: a pass means they can see a missing sync.

Usage: power_cut.py GUEST WORK ZELMOR HELPERS, with GUEST the folder make_guest.py printed, WORK a
scratch folder, ZELMOR the program, HELPERS the folder of no_sync.so and plain_replace.
ZELMOR_POWER_CUT_LONG=1 cuts four times as often, with a 100 MB file too; ZELMOR_POWER_CUT_SEED
repeats a run's moments; ZELMOR_POWER_CUT_JOBS sets how many cuts run side by side.

Parts: the programs and the plan; running the plan; the report."""
import collections
import concurrent.futures
import os
import random
import statistics
import sys
import time

from block_server import AtCut
from cuts import OLD, RESULT, Cut, Moment, run_cut
from disks import Disks, FileKind
from guest_setup import Setup

FILESYSTEMS = [("ext4", "defaults"), ("ext4", "noauto_da_alloc"), ("xfs", "defaults")]
AFTER_SECONDS = 8.0  # past ext4's five-second commit, within the guest's minute of dirty data
PLANTED_DELAYS = [3.0, 7.0]
PROGRESS_EVERY = 100  # one past XFS's log push of a second, one past ext4's commit


class Program:
    def __init__(self, name, command, result_of, planted):
        self.name = name
        self.command = command  # in the guest, before the file's name
        self.result_of = result_of  # whose result on the host it must give
        self.planted = planted


def plan(programs, kinds, rounds, chooser):
    """The real program cut on every file system and file kind at every moment, under both disk
    modes; the planted faults seconds after their report, where ext4 would not paper over them."""
    cuts = []
    for _ in range(rounds):
        for fs, options in FILESYSTEMS:
            for kind in kinds:
                for at_cut in (AtCut.DROP, AtCut.COIN_TOSS):
                    for moment in (Moment.DURING, Moment.AT_REPORT, Moment.AFTER):
                        delay = chooser.uniform(0.0, AFTER_SECONDS) if moment == Moment.AFTER else 0.0
                        cuts.append(Cut(programs[0], fs, options, kind, moment, at_cut, delay))
    for program in programs[1:] * rounds:
        for fs, options in FILESYSTEMS[1:]:
            for kind in kinds[:2]:
                for at_cut in (AtCut.DROP, AtCut.COIN_TOSS):
                    for delay in PLANTED_DELAYS:
                        cuts.append(Cut(program, fs, options, kind, Moment.AFTER, at_cut, delay))
    for cut in cuts:
        cut.seed = chooser.randrange(1 << 30)
    return cuts


def run_all(setup, disks, cuts, work, jobs, chooser):
    """Cuts at the report and after it first: their runs' lengths, for each file system and file
    kind, bound the random moments of the cuts during a run."""
    first = [cut for cut in cuts if cut.moment != Moment.DURING]
    later = [cut for cut in cuts if cut.moment == Moment.DURING]
    outcomes = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:

        def run(batch):
            futures = [
                pool.submit(run_cut, setup, disks, cut, os.path.join(work, "cuts", f"{len(outcomes) + n:03d}"))
                for n, cut in enumerate(batch)
            ]
            for future in concurrent.futures.as_completed(futures):
                outcomes.append(future.result())
                if len(outcomes) % PROGRESS_EVERY == 0:
                    print(f"{len(outcomes)} of {len(cuts)} cuts made")

        run(first)
        lengths = collections.defaultdict(list)
        for outcome in outcomes:
            if outcome.run_seconds is not None:
                lengths[outcome.cut.fs, outcome.cut.kind].append(outcome.run_seconds)
        for cut in later:
            cut.delay = chooser.uniform(0.0, statistics.median(lengths[cut.fs, cut.kind] or [1.0]))
        run(later)
    return outcomes


def report(outcomes, programs, seconds):
    """Prints every fault of the real program and the tallies; True when the tests pass."""
    passed = True
    for program in programs:
        mine = [outcome for outcome in outcomes if outcome.cut.program is program]
        caught = [outcome for outcome in mine if outcome.faults]
        states = collections.Counter(outcome.state for outcome in mine)
        moments = collections.Counter(outcome.cut.moment for outcome in mine)
        mid_run = sum(o.cut.moment == Moment.DURING and o.status is None for o in mine)
        print(
            f"{program.name}: {len(mine)} cuts ({', '.join(f'{n} {m}' for m, n in sorted(moments.items()))}); "
            f"file afterwards: {states[OLD]} old bytes, {states[RESULT]} result, "
            f"{len(mine) - states[OLD] - states[RESULT]} neither; "
            f"{sum(o.temporary_present for o in mine)} with the temporary file beside it; "
            f"{len(caught)} with faults"
        )
        if moments[Moment.DURING]:
            print(f"  {mid_run} of the {moments[Moment.DURING]} cuts during the run came before its exit report")
        broken = [outcome for outcome in mine if outcome.broken]
        for outcome in broken:
            passed = False
            print(f"  FAILED: {outcome.cut.label()}: the cut could not be made: {outcome.broken}")
        if program.planted:
            missed = collections.Counter(o.cut.setting() for o in mine if not o.faults and not o.broken)
            missed_text = "; ".join(f"{setting} ({n}x)" for setting, n in sorted(missed.items())) or "none"
            print(f"  caught in {len(caught)} of {len(mine)} cuts; not in: {missed_text}")
            for kind in sorted({fault for outcome in caught for fault in outcome.faults}):
                print(f"  caught: {kind}")
            if not caught:
                passed = False
                print(f"  FAILED: the planted fault ({program.name}) was never caught")
            continue
        for outcome in caught:
            passed = False
            print(f"  FAILED: {outcome.cut.label()}: {'; '.join(outcome.faults)}")
    real = [outcome for outcome in outcomes if not outcome.cut.program.planted]
    lengths = collections.defaultdict(list)
    for outcome in real:
        if outcome.run_seconds is not None:
            lengths[outcome.cut.kind].append(outcome.run_seconds)
    medians = [f"{kind} file {statistics.median(runs):.2f} s" for kind, runs in sorted(lengths.items())]
    print("runs in the guest (median): " + ", ".join(medians))
    tossed = [outcome for outcome in real if outcome.pages_cut]
    print(
        f"{len(outcomes)} cuts in {seconds:.0f} s, {statistics.mean(o.seconds for o in outcomes):.1f} s a cut "
        f"(restore, run, cut, restore, check); unflushed pages at a cut: "
        f"{sum(o.pages_cut for o in real)} in {len(tossed)} cuts, {sum(o.pages_kept for o in real)} kept by the toss"
    )
    return passed


def main():
    guest, work, zelmor, helpers = sys.argv[1:5]
    here = os.path.dirname(os.path.abspath(__file__))
    long_setting = os.environ.get("ZELMOR_POWER_CUT_LONG") == "1"
    seed = int(os.environ.get("ZELMOR_POWER_CUT_SEED", random.randrange(1 << 30)))
    jobs = int(os.environ.get("ZELMOR_POWER_CUT_JOBS", max(1, min(8, os.cpu_count() // 2))))
    chooser = random.Random(seed)
    started = time.monotonic()
    programs = [
        Program("zelmor", "zelmor", "zelmor", planted=False),
        Program("zelmor with every sync a no-op", "env LD_PRELOAD=/lib/no_sync.so zelmor", "zelmor", planted=True),
        Program("plain write-then-rename", "plain_replace", "plain_replace", planted=True),
    ]
    kinds = [FileKind("small", 4 << 10), FileKind("2MB", 2 << 20), FileKind("leftover", 4 << 10, leftover=True)]
    if long_setting:
        kinds.append(FileKind("100MB", 100 << 20))
    setup = Setup(
        here,
        guest,
        work,
        {
            "/bin/zelmor": zelmor,
            "/bin/plain_replace": os.path.join(helpers, "plain_replace"),
            "/lib/no_sync.so": os.path.join(helpers, "no_sync.so"),
        },
    )
    print(f"seed {seed} (ZELMOR_POWER_CUT_SEED repeats it); {jobs} cuts side by side")
    why = setup.choose_accelerator(guest)
    print(f"accelerator: {setup.accel} ({why})")
    boot_seconds, save_seconds = setup.save_booted_guest()
    print(f"guest booted in {boot_seconds:.1f} s, saved in {save_seconds:.1f} s")
    host = {"zelmor": [zelmor], "plain_replace": [os.path.join(helpers, "plain_replace")]}
    disks = Disks(work, kinds, sorted({fs for fs, _ in FILESYSTEMS}), host)
    cuts = plan(programs, [kind.name for kind in kinds], 8 if long_setting else 2, chooser)
    outcomes = run_all(setup, disks, cuts, work, jobs, chooser)
    sys.exit(0 if report(outcomes, programs, time.monotonic() - started) else 1)


if __name__ == "__main__":
    main()
