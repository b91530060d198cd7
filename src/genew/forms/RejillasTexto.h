// The data module's service for the program's string grids: emptying every
// cell (the grid keeps its rows, columns and sizes).
#pragma once

namespace qvn {

class TStringGrid;

void VaciarStringGrid(TStringGrid *StringGrid);

} // namespace qvn
