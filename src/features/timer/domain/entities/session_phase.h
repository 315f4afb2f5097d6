#pragma once

// The phase words live in core, where the history names them too.
#include "core/session/session_phase.h"
