rem The current drive is write-protected: the temporary file cannot be made beside the input.
VECTORS BEFORE.TXT
A:
ZELMOR NOTES.TXT > C:\WPCUR\REPORT.TXT
EXITCODE C:\WPCUR\STATUS.TXT
C:
copy A:\NOTES.TXT KEPT.TXT > NUL
VECTORS AFTER.TXT
