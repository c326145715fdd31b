#pragma once

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/volume.h>

#include <QString>

namespace mirelda::platform {

// The few functions of the sound server's client library that the player uses,
// resolved at run time. The library is opened on the first switch-on, not at start:
// a program that never plays a tone maps nothing of it and contacts no server.
struct PulseLibrary {
#define MIRELDA_PULSE_FUNCTIONS(X)                                                                 \
    X(pa_threaded_mainloop_new)                                                                    \
    X(pa_threaded_mainloop_free)                                                                   \
    X(pa_threaded_mainloop_start)                                                                  \
    X(pa_threaded_mainloop_stop)                                                                   \
    X(pa_threaded_mainloop_lock)                                                                   \
    X(pa_threaded_mainloop_unlock)                                                                 \
    X(pa_threaded_mainloop_get_api)                                                                \
    X(pa_context_new)                                                                              \
    X(pa_context_unref)                                                                            \
    X(pa_context_connect)                                                                          \
    X(pa_context_disconnect)                                                                       \
    X(pa_context_set_state_callback)                                                               \
    X(pa_context_get_state)                                                                        \
    X(pa_context_errno)                                                                            \
    X(pa_context_set_sink_input_volume)                                                            \
    X(pa_context_get_server_info)                                                                  \
    X(pa_stream_new)                                                                               \
    X(pa_stream_unref)                                                                             \
    X(pa_stream_connect_playback)                                                                  \
    X(pa_stream_disconnect)                                                                        \
    X(pa_stream_set_state_callback)                                                                \
    X(pa_stream_set_write_callback)                                                                \
    X(pa_stream_get_state)                                                                         \
    X(pa_stream_get_index)                                                                         \
    X(pa_stream_write)                                                                             \
    X(pa_stream_get_time)                                                                          \
    X(pa_operation_unref)                                                                          \
    X(pa_sw_volume_from_linear)                                                                    \
    X(pa_cvolume_set)                                                                              \
    X(pa_strerror)

// NOLINTNEXTLINE(bugprone-macro-parentheses): `name` is also a declarator, no room for them
#define MIRELDA_PULSE_MEMBER(name) decltype(&::name) name = nullptr;
    MIRELDA_PULSE_FUNCTIONS(MIRELDA_PULSE_MEMBER)
#undef MIRELDA_PULSE_MEMBER

    // Opens the library once per process and resolves every function; the same table
    // on later calls. Null when it cannot be loaded, with the reason in `error`.
    static const PulseLibrary* load(QString* error);
};

} // namespace mirelda::platform
