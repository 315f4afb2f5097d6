// Never compiled: a remote control file with two includes the layer check must refuse and three it must let through.
#include "app/startup.h"
#include "features/history/data/repositories/history_repository_impl.h"
#include "features/timer/di/timer_injection.h"
#include "features/timer/presentation/remote/timer_remote.h"
#include "platform/instance/single_instance.h"
