// Never compiled: a presentation file with two includes the layer check must refuse and two it must let through.
#include "app/app.h"
#include "core/services/audio_service.h"
#include "features/settings/presentation/bloc/settings_bloc.h"
#include "features/timer/data/repositories/timer_repository_impl.h"
