#include "frame/globals.h"

T_Tropolog *MainWindow = nullptr;
T_CountryForm *CountryForm = nullptr;
T_DBF *DBF = nullptr;
T_LogForm *LogForm = nullptr;
T_Options *Options = nullptr;
T_DataForm *DataForm = nullptr;
T_PartialCallSearch *PartialCallSearch = nullptr;
T_KeyerStatus *KeyerStatus = nullptr;
T_Keyer *Keyer = nullptr;
T_MessagesForm *MessagesForm = nullptr;
