#pragma once
// Never compiled: a domain header with two includes the layer check must refuse and two it must let through.
#include "core/utils/int64_math.h"
#include "features/settings/domain/entities/app_settings.h"
#include "features/timer/presentation/bloc/timer_bloc.h"
#include "platform/ui/theme.h"
