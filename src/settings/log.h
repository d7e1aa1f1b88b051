// Diagnostic log of the settings code. The launcher shows the player nothing,
// so by default every message is dropped; tests install a sink to see them.
#pragma once

#include <string>

using LogSink = void (*)(const std::string &message);

void log_message(const std::string &message);

// Routes later messages to sink (nullptr drops them again) and returns the
// sink that was installed before.
LogSink set_log_sink(LogSink sink);
