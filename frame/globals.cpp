/*
 * Defines the storage for each form pointer declared in globals.h; each stays null until the
 * program body creates its form, so code running earlier must not use it.
 */
#include "frame/globals.h"

T_Tropolog *MainWindow = nullptr;
T_CountryForm *CountryForm = nullptr;
T_DBF *DBF = nullptr;
T_LogForm *LogForm = nullptr;
T_Options *Options = nullptr;
T_DataForm *DataForm = nullptr;
T_PartialCallSearch *PartialCallSearch = nullptr;
T_SetDateTime *SetDateTime = nullptr;
T_Simulate *Simulate = nullptr;
T_Operator *OperatorForm = nullptr;
T_EditQSONumber *EditQSONumber = nullptr;
T_ExportWizard *ExportWizard = nullptr;
T_Frequencies *Frequencies = nullptr;
T_AddSpot *AddSpot = nullptr;
T_DXCluster *DXCluster = nullptr;
T_ShortStatistics *ShortStatistics = nullptr;
T_QSOMap *QSOMap = nullptr;
T_Statistika *Statistika = nullptr;
T_KeyerStatus *KeyerStatus = nullptr;
T_Keyer *Keyer = nullptr;
T_MessagesForm *MessagesForm = nullptr;
