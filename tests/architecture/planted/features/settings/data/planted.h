#pragma once
// Never compiled: a data header with two includes the layer check must refuse and two it must let through.
#include "features/settings/domain/entities/app_settings.h"
#include "features/settings/presentation/bloc/settings_bloc.h"
#include "platform/prefs/preference_store.h"
#include "platform/ui/theme.h"
