/*
 * Registers Probe so that scene files can name it as a component type.
 */
#include "probe.h"

using test_support::Probe;
ENG_REGISTER_COMPONENT(Probe);
