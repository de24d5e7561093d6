# The PC that a host which is not DOS stands in for: the text adapter, the BIOS over it, memory and
# ports, and the interrupt vectors. Each host builds it with its own target/model_calls.h.
set(ZELMOR_PC_MODEL_SOURCES
  platform/pc_model/pc_adapter.cpp
  platform/pc_model/bios.cpp
  platform/pc_model/machine.cpp
  platform/pc_model/interrupts.cpp
)
list(TRANSFORM ZELMOR_PC_MODEL_SOURCES PREPEND "${PROJECT_SOURCE_DIR}/")
