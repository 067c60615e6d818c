// The long-lived forms of the program, one global object each. The program body creates them
// in its fixed order and destroys them in reverse; a form may use only those made before it.
// Forward declarations only: a window reaches a form of a higher floor through the pointer it
// is handed, never by including that form's header.
#pragma once

class T_Tropolog;
class T_CountryForm;
class T_DBF;
class T_LogForm;
class T_Options;
class T_DataForm;
class T_PartialCallSearch;
class T_KeyerStatus;
class T_Keyer;
class T_MessagesForm;

extern T_Tropolog *MainWindow;
extern T_CountryForm *CountryForm;
extern T_DBF *DBF;
extern T_LogForm *LogForm;
extern T_Options *Options;
extern T_DataForm *DataForm;
extern T_PartialCallSearch *PartialCallSearch;
extern T_KeyerStatus *KeyerStatus;
extern T_Keyer *Keyer;
extern T_MessagesForm *MessagesForm;
