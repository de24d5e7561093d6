rem A device failure in a call that may not be failed (AH 30h: retry and ignore only): DOS ends
rem the program itself on the handler's answer, and the handler has put every vector back first.
VECTORS BEFORE.TXT
DEVFAIL 3C 1 0 30
ZELMOR NOTES.TXT > REPORT.TXT
VECTORS AFTER.TXT
