// The long-lived forms of the entry side, one global object each; the program body creates
// them in its fixed order and destroys them in reverse.
#pragma once

class T_LogForm;
class T_Options;
class T_PartialCallSearch;

extern T_LogForm *LogForm;
extern T_Options *Options;
extern T_PartialCallSearch *PartialCallSearch;
