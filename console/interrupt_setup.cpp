#include "console/interrupt_setup.h"

#include "platform/interrupts.h"

namespace {

struct SavedVector {
    interrupts::Vector vector;
    interrupts::Address address;
    bool taken;
};

// Put back in this order: 1Bh first, so that a Ctrl-C that DOS notices at one of the later calls
// still finds this program's own 23h handler, which starts the stop sequence over, instead of
// the caller's, which would end the program with 1Bh still aimed at it.
SavedVector saved_vectors[] = {
    {interrupts::Vector::ctrl_break, 0, false},
    {interrupts::Vector::ctrl_c_exit, 0, false},
    {interrupts::Vector::critical_error, 0, false},
};

void take_over(SavedVector& saved)
{
    saved.address = interrupts::get_vector(saved.vector);
    saved.taken = true;
    interrupts::set_vector(saved.vector, interrupts::own_handler(saved.vector));
}

}

void install_file_handlers()
{
    take_over(saved_vectors[1]);
    take_over(saved_vectors[2]);
}

void install_break_handler()
{
    take_over(saved_vectors[0]);
}

void restore_interrupt_vectors()
{
    for (SavedVector& saved : saved_vectors) {
        if (saved.taken)
            interrupts::set_vector(saved.vector, saved.address);
    }
}
