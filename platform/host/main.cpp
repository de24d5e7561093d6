#include "normaliser/program.h"
#include "platform/host/host_process.h"
#include "platform/host/pc_adapter.h"

int main(int argc, char** argv)
{
    host::set_arguments(argc, argv);
    host::start_adapter(host::AdapterStart{3, 80, 25, true, 0x07, 0, 0});
    zelmor_main();
}
