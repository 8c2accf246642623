#pragma once

#include <string>
#include <vector>

class wxPropertyGrid;
class wxPGProperty;

namespace nxedi {
class TableMappings;
}

//! The translation map shown as two lists of check boxes, "Included Fields" (usage) and "Filled Empty Fields"
//! (repeat), each field under the one category named after its segment: the segments in the order of their first
//! field in the map, the fields of each in map order, also where a segment's fields are not adjacent in the map.
//! A field's tooltip is its whole name as the results grid labels it (segment name, "_", field name); the key
//! (loop) field's label is bold and coloured, and its tooltip says "Key field".
namespace MapView {

//! Which flag of a map field a grid edits.
enum class Flag { Usage, Repeat };

//! Empties both grids, then fills them from `map` (nothing more when it is null).
void Fill(wxPropertyGrid &included, wxPropertyGrid &filledEmpty, const nxedi::TableMappings *map);

//! Sets the flag on every field of `map` named `fieldName` (not only the first); gives the previous values, in
//! field order, for Restore.
std::vector<int> SetFlag(nxedi::TableMappings &map, Flag flag, const std::string &fieldName, bool on);
//! Puts back the values SetFlag gave.
void Restore(nxedi::TableMappings &map, Flag flag, const std::string &fieldName, const std::vector<int> &previous);

//! Clears every key (loop) flag, then sets it on the first field whose current count is `count`, occurrence
//! fields of repeated values ("name (k)") left aside; no field may have that count. Gives the previous flags, in field order, for RestoreLoops. The map is not marked modified:
//! the caller saves it at once.
std::vector<int> SetLoopByCount(nxedi::TableMappings &map, int count);
//! Puts back the flags SetLoopByCount gave.
void RestoreLoops(nxedi::TableMappings &map, const std::vector<int> &previous);

//! The order of the grids' entries (their sort function): by label without regard to case, except that an
//! occurrence field ("name (k)") follows its first field and the occurrences before it, by number.
int CompareLabels(wxPropertyGrid *grid, wxPGProperty *a, wxPGProperty *b);

//! The field name a property of either grid stands for.
std::string FieldName(const wxPGProperty &property);

//! The distinct current counts above 0 of the map's fields but its occurrence fields, ascending.
std::vector<int> RecordCounts(const nxedi::TableMappings &map);

} // namespace MapView
