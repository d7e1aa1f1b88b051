/*
 * Messages go synchronously to one process-wide sink; set_log_sink's return value lets a caller
 * restore the previous one.
 */
#include "settings/log.h"

static LogSink current_sink = nullptr;

void log_message(const std::string &message) {
    if (current_sink)
        current_sink(message);
}

LogSink set_log_sink(LogSink sink) {
    LogSink previous = current_sink;
    current_sink = sink;
    return previous;
}
