#pragma once

class TdmMain;

// The data module's start: connect, then log in. False when the program must end
// (the failure has been shown, or the log-in was cancelled).
bool DataModuleCreate(TdmMain& dm);
