rem DOSBox never raises INT 23h itself: a resident helper raises it from the timer tick while the
rem program runs, as DOS would inside one of its calls after a Ctrl-C. The program ends at once
rem with 255 and no report, the input file unchanged, and 1Bh holds the BIOS's vector again.
VIDEO 3
VECTORS BEFORE.TXT
BREAKIN 2 23
ZELMOR SLOW.TXT > REPORT.TXT
EXITCODE STATUS.TXT
SCREEN SCREEN.TXT
VECTORS AFTER.TXT
