// Reading and writing config.ini.

#include "settings/configuration.h"

bool Configuration::read() { return false; }

bool Configuration::write() { return false; }
