#include "normaliser/program.h"
#include "platform/dos/start.h"

void dos_program()
{
    zelmor_main();
}
