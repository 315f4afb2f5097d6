#pragma once

#include <mpg123.h>
#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/proplist.h>
#include <pulse/sample.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <sndfile.h>

namespace kestrow::platform {

// Every function of the sound server's client library (libpulse) the player calls.
#define KESTROW_PULSE_FUNCTIONS(X)  \
  X(pa_channel_map_init_extend)     \
  X(pa_context_connect)             \
  X(pa_context_disconnect)          \
  X(pa_context_errno)               \
  X(pa_context_get_state)           \
  X(pa_context_new_with_proplist)   \
  X(pa_context_set_state_callback)  \
  X(pa_context_unref)               \
  X(pa_operation_unref)             \
  X(pa_proplist_free)               \
  X(pa_proplist_new)                \
  X(pa_proplist_sets)               \
  X(pa_stream_connect_playback)     \
  X(pa_stream_disconnect)           \
  X(pa_stream_drain)                \
  X(pa_stream_get_state)            \
  X(pa_stream_new_with_proplist)    \
  X(pa_stream_set_started_callback) \
  X(pa_stream_set_state_callback)   \
  X(pa_stream_set_write_callback)   \
  X(pa_stream_unref)                \
  X(pa_stream_write)                \
  X(pa_strerror)                    \
  X(pa_threaded_mainloop_free)      \
  X(pa_threaded_mainloop_get_api)   \
  X(pa_threaded_mainloop_new)       \
  X(pa_threaded_mainloop_set_name)  \
  X(pa_threaded_mainloop_start)     \
  X(pa_threaded_mainloop_stop)      \
  X(pa_cvolume_set)                 \
  X(pa_usec_to_bytes)

// Every function of the MP3 decoder (libmpg123) the player calls.
#define KESTROW_MPG123_FUNCTIONS(X) \
  X(mpg123_delete)                  \
  X(mpg123_feed)                    \
  X(mpg123_format)                  \
  X(mpg123_format_none)             \
  X(mpg123_getformat)               \
  X(mpg123_init)                    \
  X(mpg123_new)                     \
  X(mpg123_open_feed)               \
  X(mpg123_param)                   \
  X(mpg123_rates)                   \
  X(mpg123_read)                    \
  X(mpg123_strerror)

// The sound libraries, opened when the player is first used rather than linked into the program:
// until a session starts, neither they nor what libpulse brings along (libsndfile and its codecs)
// take any memory. Each member is the library function of the same name.
struct SoundLibraries {
#define KESTROW_SOUND_FUNCTION(name) decltype(&::name) name = nullptr;
  KESTROW_PULSE_FUNCTIONS(KESTROW_SOUND_FUNCTION)
  KESTROW_MPG123_FUNCTIONS(KESTROW_SOUND_FUNCTION)
#undef KESTROW_SOUND_FUNCTION
};

// Every function of the sound file reader (libsndfile) that decoding a person's own file calls.
#define KESTROW_SNDFILE_FUNCTIONS(X) \
  X(sf_close)                        \
  X(sf_command)                      \
  X(sf_error)                        \
  X(sf_open_virtual)                 \
  X(sf_readf_short)                  \
  X(sf_strerror)

// The sound file reader, opened as the other sound libraries are, but apart from them: Kestrow's
// own bells ring without it, and it is opened only when a person's own file is read.
struct SoundFileLibrary {
#define KESTROW_SOUND_FUNCTION(name) decltype(&::name) name = nullptr;
  KESTROW_SNDFILE_FUNCTIONS(KESTROW_SOUND_FUNCTION)
#undef KESTROW_SOUND_FUNCTION
};

// Opens both libraries on the first call, from any thread, and keeps them for the rest of the
// run. Nothing when either is missing or lacks a function; the player then reports, on every play,
// that the sound server library cannot start, as it would with no sound server.
const SoundLibraries* soundLibraries();

// Opens the sound file reader on the first call, from any thread; nothing when it is missing or
// lacks a function.
const SoundFileLibrary* soundFileLibrary();

}  // namespace kestrow::platform
