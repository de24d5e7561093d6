rem A read-only input: erasing it fails with 5, and the complete result stays in the temporary file.
VECTORS BEFORE.TXT
ZELMOR NOTES.TXT > REPORT.TXT
EXITCODE STATUS.TXT
VECTORS AFTER.TXT
