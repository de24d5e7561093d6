#include "console/interrupt_setup.h"

#include "platform/interrupts.h"

namespace {

using interrupts::Vector;

struct SavedVector {
    interrupts::Address address;
    bool taken;
};

SavedVector saved_vectors[interrupts::vector_count];

void take_over(Vector vector)
{
    SavedVector& saved = saved_vectors[interrupts::index_of(vector)];
    saved.address = interrupts::get_vector(vector);
    saved.taken = true;
    interrupts::set_vector(vector, interrupts::own_handler(vector));
}

}

void install_ctrl_c_and_critical_error_handlers()
{
    take_over(Vector::ctrl_c_exit);
    take_over(Vector::critical_error);
}

void install_break_handler()
{
    take_over(Vector::ctrl_break);
}

// Put back in the order of Vector: 1Bh first, so that a Ctrl-C that DOS notices at one of the
// later calls still finds this program's own 23h handler, which starts the stop sequence over,
// instead of the caller's, which would end the program with 1Bh still aimed at it.
void restore_interrupt_vectors()
{
    for (uint8_t index = 0; index < interrupts::vector_count; ++index) {
        const SavedVector& saved = saved_vectors[index];
        if (saved.taken)
            interrupts::set_vector(interrupts::vector_at(index), saved.address);
    }
}
