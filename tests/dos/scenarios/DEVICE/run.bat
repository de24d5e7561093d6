rem DOSBox never raises INT 24h itself: a resident helper on INT 21h makes one call meet a device
rem failure as DOS would, raising INT 24h with the failure's number. Opening the input on a drive
rem that is not ready (2) stops with 152; creating the temporary file on a write-protected disk (0)
rem stops with 150; a failure in the existence test only makes the file unknown.
VIDEO 3
DEVFAIL 3D 2 2
ZELMOR NOTES.TXT > REPORT1.TXT
EXITCODE STATUS1.TXT
DEVFAIL 3C 1 0
ZELMOR NOTES.TXT > REPORT2.TXT
EXITCODE STATUS2.TXT
DEVFAIL 3D 1 2
ZELMOR NOTES.TXT > REPORT3.TXT
EXITCODE STATUS3.TXT
SCREEN SCREEN.TXT
