#pragma once
// Never compiled: a platform header with two includes the layer check must refuse and one it must let through.
#include "core/error/exceptions.h"
#include "platform/support/type_name.h"
#include "platform/window/main_window.h"
