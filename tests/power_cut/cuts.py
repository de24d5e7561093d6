"""One power cut and the check after it. The guest, restored with its disk served by the block
server, runs a program on /work/settings.txt and is killed at the cut's moment; the server drops
(or tosses for) what was not flushed; a second guest mounts the disk, so that its file system
recovers, tells what /work holds, normalises the file once more and unmounts it; then the host's
checker reads the file system.

Parts: the cut's description and outcome; running the cut; the check after it."""
import os
import random
import time

from block_server import BlockServer
from disks import FILE_MODE, FILE_NAME, TEMPORARY_NAME, file_system_check
from guest import Guest, GuestFailure

COMMAND_SECONDS = 60
RUN_SECONDS = 180  # a run or a check of 100 MB under emulation, on a loaded machine
SERVER_SECONDS = 30
OLD = "old bytes"
RESULT = "result"
OTHER = "other bytes"
MISSING = "missing"


class Moment:
    DURING = "during the run"
    AT_REPORT = "at the exit report"
    AFTER = "after the exit report"


class Cut:
    def __init__(self, program, fs, options, kind, moment, at_cut, delay=0.0):
        self.program = program
        self.fs = fs
        self.options = options
        self.kind = kind
        self.moment = moment
        self.at_cut = at_cut
        self.delay = delay  # seconds after the start (during) or after the exit report
        self.seed = 0

    def setting(self):
        mount = self.fs if self.options == "defaults" else f"{self.fs} ({self.options})"
        timing = f" +{self.delay:.2f} s" if self.moment != Moment.AT_REPORT else ""
        return f"{mount}, {self.kind} file, {self.moment}{timing}, {self.at_cut}"

    def label(self):
        return f"{self.program.name} on {self.setting()}"


class Outcome:
    def __init__(self, cut):
        self.cut = cut
        self.status = None  # the exit status the guest reported before the cut
        self.run_seconds = None
        self.state = None
        self.temporary_present = False
        self.faults = []  # what the check found wrong after the cut
        self.broken = None  # why the run could not be cut as planned
        self.seconds = 0.0
        self.pages_cut = 0
        self.pages_kept = 0


def run_cut(setup, disks, cut, folder):
    os.makedirs(folder)
    outcome = Outcome(cut)
    started = time.monotonic()
    disk = os.path.join(folder, "disk.img")
    disks.copy_for_cut(cut.fs, cut.kind, disk)
    try:
        cut_the_run(setup, cut, folder, disk, outcome)
    except GuestFailure as failure:
        outcome.broken = str(failure)
    if not outcome.broken:
        try:
            check_after(setup, disks, cut, folder, disk, outcome)
        except GuestFailure as failure:
            outcome.faults.append(str(failure))
    outcome.seconds = time.monotonic() - started
    os.remove(disk)
    return outcome


def cut_the_run(setup, cut, folder, disk, outcome):
    socket_path = os.path.join(folder, "disk.sock")
    server = BlockServer(disk, socket_path, cut.at_cut, random.Random(cut.seed))
    guest = Guest(setup, folder, "run", f"file=nbd+unix:///?socket={socket_path}", setup.saved)
    try:
        guest.command(f"run_job {cut.fs} {cut.options} {cut.program.command} {FILE_NAME}", COMMAND_SECONDS)
        start, _ = guest.wait_for("START", COMMAND_SECONDS)
        report = None
        if cut.moment == Moment.DURING:
            try:
                report = guest.wait_for("STATUS", cut.delay)
            except GuestFailure:
                pass  # the cut comes while the program runs
        else:
            report = guest.wait_for("STATUS", RUN_SECONDS)
            if cut.moment == Moment.AFTER:
                time.sleep(cut.delay)
        if report is not None:
            outcome.status = int(report[1].split()[1])
            outcome.run_seconds = report[0] - start
    finally:
        guest.cut()
    if not server.finished(SERVER_SECONDS):
        raise GuestFailure("the block server did not see the cut")
    if server.failure:
        raise GuestFailure(f"the block server failed: {server.failure}")
    outcome.pages_cut, outcome.pages_kept = server.pages_cut, server.pages_kept


def check_after(setup, disks, cut, folder, disk, outcome):
    guest = Guest(setup, folder, "check", f"file={disk}", setup.saved)
    try:
        guest.command(f"check_job {cut.fs} {FILE_NAME}", COMMAND_SECONDS)
        marks = guest.marks_through("CHECKED", RUN_SECONDS)
    finally:
        guest.cut()
    entries = {}
    for mark in marks:
        words = mark.split()
        if words[0] == "ENTRY":
            entries[words[1]] = (int(words[2], 8), words[4])
        elif words[0] == "NEXT" and words[1] != "0":
            outcome.faults.append(f"the next run ended with status {words[1]}")
        elif words[0] == "CHECKED" and words[1] != "0":
            outcome.faults.append("the disk could not be unmounted after the check")
    judge(disks, cut, entries, outcome)
    status, report = file_system_check(cut.fs, disk)
    if status != 0:
        with open(os.path.join(folder, "fsck.txt"), "w") as out:
            out.write(report)
        outcome.faults.append(f"the file system check found faults (status {status}, fsck.txt)")


def judge(disks, cut, entries, outcome):
    old = disks.inputs[cut.kind]
    result = disks.results[cut.kind, cut.program.result_of]
    outcome.temporary_present = TEMPORARY_NAME in entries
    if FILE_NAME not in entries:
        outcome.state = MISSING
        outcome.faults.append(f"{FILE_NAME} is missing")
    else:
        mode, digest = entries[FILE_NAME]
        outcome.state = OLD if digest == old else RESULT if digest == result else OTHER
        if outcome.state == OTHER:
            outcome.faults.append(f"{FILE_NAME} holds neither its old bytes nor the result")
        if mode != FILE_MODE:
            outcome.faults.append(f"{FILE_NAME} has mode {mode:03o}, not {FILE_MODE:03o}")
    if outcome.status == 0 and outcome.state != RESULT:
        outcome.faults.append(f"status 0 was reported before the cut, but the file holds {outcome.state}")
    if outcome.temporary_present and outcome.state == RESULT:
        outcome.faults.append(f"{TEMPORARY_NAME} is left beside the result")
    strays = sorted(set(entries) - {FILE_NAME, TEMPORARY_NAME})
    if strays:
        outcome.faults.append(f"other names in the folder: {' '.join(strays)}")
