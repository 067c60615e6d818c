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
class T_SetDateTime;
class T_Simulate;
class T_Operator;
class T_EditQSONumber;
class T_ExportWizard;
class T_Frequencies;
class T_AddSpot;
class T_DXCluster;
class T_ShortStatistics;
class T_QSOMap;
class T_Statistika;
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
extern T_SetDateTime *SetDateTime;
extern T_Simulate *Simulate;
extern T_Operator *OperatorForm;
extern T_EditQSONumber *EditQSONumber;
extern T_ExportWizard *ExportWizard;
extern T_Frequencies *Frequencies;
extern T_AddSpot *AddSpot;
extern T_DXCluster *DXCluster;
extern T_ShortStatistics *ShortStatistics;
extern T_QSOMap *QSOMap;
extern T_Statistika *Statistika;
extern T_KeyerStatus *KeyerStatus;
extern T_Keyer *Keyer;
extern T_MessagesForm *MessagesForm;
