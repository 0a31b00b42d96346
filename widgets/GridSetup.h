#pragma once

#include <QString>

class DbGrid;

// The stored column choice of a report grid: in the report's section of jxct.ini
// the key "col" + column index holds 1 when the column is shown. A missing key
// and a value that is not an integer read as 1.
int ReadGridColumnFlag(const QString& section, int index);
void WriteGridColumnFlag(const QString& section, int index, int value);

// Applies the stored choice to every column whose Tag is 0; other columns stay
// as designed.
void LoadGridColumns(const QString& section, DbGrid* grid);

// Asks for a file name and writes the grid to it as an Excel workbook; does
// nothing when the grid's record set is not open. No message is shown: a failure
// is thrown to the caller.
void ExportGridToExcel(DbGrid* grid);

// The grid as shown (visible columns with their titles, every row of its record
// set, the footer row) as an .xls file, replacing an existing one. A worksheet
// holds at most rowsPerSheet rows; longer grids go on in further sheets, each
// with the titles, the footer row on the last.
void WriteGridToXls(DbGrid* grid, const QString& path, int rowsPerSheet = 65536);
