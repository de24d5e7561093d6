rem The words the Linux program answers itself are file names for ZELMOR.COM: --help names the file
rem --HELP here, which is normalised, and --version a file that is not here.
VIDEO 3
ZELMOR --help > REPORT.TXT
EXITCODE STATUS1.TXT
ZELMOR --version >> REPORT.TXT
EXITCODE STATUS2.TXT
SCREEN SCREEN.TXT
