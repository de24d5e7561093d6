rem A Ctrl-Break while no over-long line follows: the file is replaced, then the caret and the C
rem show at the cursor and the exit status is 255; 1Bh holds the BIOS's vector again afterwards.
rem DOSBox never raises INT 23h (Ctrl-C through DOS) or INT 24h (a device failure) and ignores the
rem read-only attribute, so those ends are shown on FreeDOS (tests/freedos) and by the unit tests.
VIDEO 3
VECTORS BEFORE.TXT
BREAKIN 2
ZELMOR SLOW.TXT > REPORT.TXT
EXITCODE STATUS.TXT
SCREEN SCREEN.TXT
VECTORS AFTER.TXT
