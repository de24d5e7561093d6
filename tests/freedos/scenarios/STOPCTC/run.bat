rem A Ctrl-C that DOS finds while the stop sequence puts the vectors back (BREAK ON): this kernel
rem does not look for one at 25h, so a helper acts as a DOS that does. At the second of those
rem calls it reaches the program's own 23h handler, which starts the sequence over and ends with
rem 255; at the third the caller's handler ends the program. Either way 1Bh is back.
VIDEO 3
VECTORS BEFORE.TXT
KEYAT 25 5 RAISE
ZELMOR NOTES.TXT > REPORT1.TXT
EXITCODE STATUS1.TXT
VECTORS AFTER1.TXT
KEYAT 25 6 RAISE
ZELMOR NOTES.TXT > REPORT2.TXT
EXITCODE STATUS2.TXT
VECTORS AFTER2.TXT
