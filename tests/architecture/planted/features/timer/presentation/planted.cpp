// Never compiled: a presentation file with three includes the layer check must refuse (the frame,
// its own data and another feature's presentation) and one it must let through.
#include "app/app.h"
#include "core/services/audio_service.h"
#include "features/settings/presentation/bloc/settings_bloc.h"
#include "features/timer/data/repositories/timer_repository_impl.h"
