#pragma once
#include <stddef.h>
#include <stdint.h>

// Bytes the host lends the core (a file's read bytes) are readable only while the lend lasts, in a
// build with AddressSanitizer: a view kept past its end is then caught where it is used. Other
// builds do nothing here.
namespace host {

void lend_begins(const uint8_t* bytes, size_t count);
void lend_ends(const uint8_t* bytes, size_t count);

}
