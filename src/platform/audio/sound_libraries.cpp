/*
 * Loads the sound libraries at run time and fills tables with pointers to their functions. A table
 * is handed out complete or not at all, so callers test one pointer and not each function. The
 * outcome of the first call is kept, a failure too: a library installed later is not found until
 * the program starts again.
 */
#include "platform/audio/sound_libraries.h"

#include <dlfcn.h>

#include <optional>

namespace kestrow::platform {
namespace {

// The libraries' sonames: the ABI the headers describe.
constexpr const char* pulseLibrary = "libpulse.so.0";
constexpr const char* mpg123Library = "libmpg123.so.0";
constexpr const char* sndfileLibrary = "libsndfile.so.1";

// `Function` is deduced from the table's member, so the untyped address takes the signature the
// library's header declares.
template <typename Function>
bool resolve(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

std::optional<SoundLibraries> open() {
  // Never closed: the player's thread and its callbacks run in them until the program ends.
  void* pulse = dlopen(pulseLibrary, RTLD_NOW | RTLD_LOCAL);
  // RTLD_NOW binds all symbols here, so an unresolved one fails the opening and not a later call.
  void* mpg123 = dlopen(mpg123Library, RTLD_NOW | RTLD_LOCAL);
  if (pulse == nullptr || mpg123 == nullptr) return std::nullopt;
  SoundLibraries libraries;
  bool complete = true;
// For pa_strerror this looks up "pa_strerror" and stores it in libraries.pa_strerror. One miss
// leaves `complete` false for good.
#define KESTROW_RESOLVE_PULSE(name) complete = resolve(pulse, #name, libraries.name) && complete;
#define KESTROW_RESOLVE_MPG123(name) complete = resolve(mpg123, #name, libraries.name) && complete;
  KESTROW_PULSE_FUNCTIONS(KESTROW_RESOLVE_PULSE)
  KESTROW_MPG123_FUNCTIONS(KESTROW_RESOLVE_MPG123)
#undef KESTROW_RESOLVE_PULSE
#undef KESTROW_RESOLVE_MPG123
  if (!complete) return std::nullopt;
  return libraries;
}

std::optional<SoundFileLibrary> openSoundFileLibrary() {
  void* sndfile = dlopen(sndfileLibrary, RTLD_NOW | RTLD_LOCAL);
  if (sndfile == nullptr) return std::nullopt;
  SoundFileLibrary library;
  bool complete = true;
#define KESTROW_RESOLVE_SNDFILE(name) complete = resolve(sndfile, #name, library.name) && complete;
  KESTROW_SNDFILE_FUNCTIONS(KESTROW_RESOLVE_SNDFILE)
#undef KESTROW_RESOLVE_SNDFILE
  if (!complete) return std::nullopt;
  return library;
}

}  // namespace

const SoundFileLibrary* soundFileLibrary() {
  static const std::optional<SoundFileLibrary> library = openSoundFileLibrary();
  return library ? &*library : nullptr;
}

const SoundLibraries* soundLibraries() {
  static const std::optional<SoundLibraries> libraries = open();
  return libraries ? &*libraries : nullptr;
}

}  // namespace kestrow::platform
