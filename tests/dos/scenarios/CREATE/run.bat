rem A directory named like the temporary file makes its creation fail, and the input stays as it
rem was. DOS itself answers that creation with 5 (access denied), as the Linux program does;
rem DOSBox answers it with 2 (file not found), and that is the code the report shows here.
ZELMOR NOTES.TXT > REPORT.TXT
EXITCODE STATUS.TXT
