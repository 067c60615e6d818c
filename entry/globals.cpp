/*
 * Holds the entry side's global form pointers, each null at start; the log form falls back to
 * options of its own while Options is null.
 */
#include "entry/globals.h"

T_LogForm *LogForm = nullptr;
T_Options *Options = nullptr;
T_PartialCallSearch *PartialCallSearch = nullptr;
