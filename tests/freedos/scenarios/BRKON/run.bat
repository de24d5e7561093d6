rem A real Ctrl-Break with BREAK ON while the program reads its third block, with no over-long line to come.
VIDEO 3
VECTORS BEFORE.TXT
KEYAT 3F 3
break on
ZELMOR SLOW.TXT > REPORT.TXT
EXITCODE STATUS.TXT
break on
SCREEN SCREEN.TXT
VECTORS AFTER.TXT
