// Never compiled: a registration file with two includes of another feature the layer check must
// refuse, and two it must let through.
#include "features/history/data/repositories/history_repository_impl.h"
#include "features/timer/data/repositories/timer_repository_impl.h"
#include "features/timer/domain/entities/stored_session.h"
#include "features/timer/presentation/bloc/timer_bloc.h"
