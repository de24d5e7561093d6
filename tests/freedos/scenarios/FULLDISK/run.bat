rem The disk fills while the result is written: 101, and the input stays as it was.
copy BIG.TXT B:\ > NUL
VECTORS VBEFORE.TXT
ZELMOR B:\BIG.TXT > REPORT.TXT
EXITCODE STATUS.TXT
VECTORS VAFTER.TXT
copy B:\BIG.TXT AFTER.TXT > NUL
