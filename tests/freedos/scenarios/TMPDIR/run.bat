rem A directory named like the temporary file: DOS answers its creation with 5.
VECTORS BEFORE.TXT
ZELMOR NOTES.TXT > REPORT.TXT
EXITCODE STATUS.TXT
VECTORS AFTER.TXT
