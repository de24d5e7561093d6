rem DOS cuts each part of a name to 8 + 3 characters, so these spellings open ~ZELMOR~.TMP itself:
rem the run refuses them as it refuses that name, with 5 as its creation would give, and the file
rem stays as it was.
ZELMOR ~ZELMOR~X.TMP > REPORT1.TXT
EXITCODE STATUS1.TXT
ZELMOR ~zelmor~.tmpx > REPORT2.TXT
EXITCODE STATUS2.TXT
ZELMOR ~ZELMOR~.TMP > REPORT3.TXT
EXITCODE STATUS3.TXT
