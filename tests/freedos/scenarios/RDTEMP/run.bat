rem A read-only temporary file left behind cannot be emptied: 5 at its creation, both files kept.
VECTORS BEFORE.TXT
ZELMOR NOTES.TXT > REPORT.TXT
EXITCODE STATUS.TXT
VECTORS AFTER.TXT
