#pragma once

// The dialog kit moved to ui/; this name stays until bench/gui_divide.cpp includes ui/dialog_builder.h.
#include "ui/dialog_builder.h"
