// Never compiled: core reaching up to the remote control, which the layer check must refuse.
#include "remote/command_line.h"
