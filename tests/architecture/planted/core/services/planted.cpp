// Never compiled: a service that builds its own back-end, which the layer check must refuse, beside
// an interface it must let through.
#include "platform/audio/audio_player.h"
#include "platform/audio/qt_audio_player.h"
