#pragma once
// Never compiled: a core header with two includes the layer check must refuse and one it must let through.
#include "core/error/exceptions.h"
#include "core/services/notification_service.h"
#include "features/timer/domain/entities/session_phase.h"
