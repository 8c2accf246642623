#include "desktop/MapView.h"

#include "desktop/WxText.h"
#include "storage/TableMapField.h"
#include "storage/TableMappings.h"

#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

#include <algorithm>
#include <set>
#include <unordered_map>

namespace MapView {

namespace {

// How far the divider between labels and check boxes sits from the grid's right edge.
constexpr int kSplitterFromRight = 50;
//! The second line of the key field's tooltip.
const char *const kKeyFieldTip = "Key field";

int FlagValue(const nxedi::TableMapField &field, Flag flag) {
    return flag == Flag::Usage ? field.Usage() : field.Repeat();
}

void SetFieldFlag(nxedi::TableMapField &field, Flag flag, int value) {
    if (flag == Flag::Usage)
        field.SetUsage(value);
    else
        field.SetRepeat(value);
}

//! A property's name must be unique within its grid; a map that holds a field name twice shows it twice, the
//! second one under a name of its own. The label always carries the field name.
wxString UniqueName(const wxPropertyGrid &grid, const wxString &label) {
    if (!grid.GetPropertyByName(label))
        return label;
    for (int n = 2;; ++n) {
        const wxString name = wxString::Format("%s#%d", label, n);
        if (!grid.GetPropertyByName(name))
            return name;
    }
}

void PlaceSplitter(wxPropertyGrid &grid, int width) {
    grid.SetSplitterPosition(std::max(0, width - kSplitterFromRight));
}

//! The grids are often filled before the window has its final size (files named on the command line are
//! translated before it is shown), so the divider follows the grid's width.
void FollowWidth(wxSizeEvent &event) {
    event.Skip();
    // After the grid's own size handling, which moves the divider itself.
    if (auto *grid = dynamic_cast<wxPropertyGrid *>(event.GetEventObject()))
        grid->CallAfter([grid] { PlaceSplitter(*grid, grid->GetClientSize().GetWidth()); });
}

void FinishGrid(wxPropertyGrid &grid) {
    grid.SetPropertyAttributeAll(wxPG_BOOL_USE_CHECKBOX, true);
    grid.SetWindowStyleFlag(grid.GetWindowStyleFlag() & ~wxPG_SPLITTER_AUTO_CENTER);
    PlaceSplitter(grid, grid.GetSize().GetWidth());
    grid.Unbind(wxEVT_SIZE, &FollowWidth);
    grid.Bind(wxEVT_SIZE, &FollowWidth);
}

//! The positions of the map's fields grouped by segment name: the segments in the order of their first field,
//! the fields of each in map order.
std::vector<std::vector<int>> FieldsBySegment(const nxedi::TableMappings &map) {
    std::vector<std::vector<int>> segments;
    std::unordered_map<std::string, std::size_t> segmentOf;
    for (int i = 0; i < map.FieldCount(); ++i) {
        const auto [entry, added] = segmentOf.try_emplace(map.Field(i)->SegmName(), segments.size());
        if (added)
            segments.emplace_back();
        segments[entry->second].push_back(i);
    }
    return segments;
}

//! Appends a field's check box under the category appended last. Its tooltip is the field's whole name as the
//! results grid labels it; the key field's label is bold and coloured, and its tooltip says that it is the key.
void AppendField(wxPropertyGrid &grid, const nxedi::TableMapField &field, wxPGProperty *property) {
    wxString help = nxgui::ToWx(field.SegmName() + "_" + field.FieldName());
    if (field.Loop() == 1)
        help << "\n" << kKeyFieldTip;
    property->SetHelpString(help);
    grid.Append(property);
    if (field.Loop() == 1) {
        // The grid's own look of a label (a copy of its default cell), with a bold font and another colour.
        wxPGCell cell = property->GetCell(0);
        cell.SetFont(grid.GetFont().Bold());
        cell.SetFgCol(wxColour(0, 70, 160));
        property->SetCell(0, cell);
    }
}

} // namespace

void Fill(wxPropertyGrid &included, wxPropertyGrid &filledEmpty, const nxedi::TableMappings *map) {
    included.Clear();
    filledEmpty.Clear();
    if (!map)
        return;
    included.Freeze();
    filledEmpty.Freeze();
    for (const std::vector<int> &segment : FieldsBySegment(*map)) {
        const wxString name = nxgui::ToWx(map->Field(segment.front())->SegmName());
        included.Append(new wxPropertyCategory(name, UniqueName(included, name)));
        filledEmpty.Append(new wxPropertyCategory(name, UniqueName(filledEmpty, name)));
        for (int i : segment) {
            const nxedi::TableMapField &field = *map->Field(i);
            const wxString label = nxgui::ToWx(field.FieldName());
            AppendField(included, field, new wxBoolProperty(label, UniqueName(included, label), field.Usage() == 1));
            AppendField(filledEmpty, field,
                        new wxBoolProperty(label, UniqueName(filledEmpty, label), field.Repeat() == 1));
        }
    }
    FinishGrid(included);
    FinishGrid(filledEmpty);
    included.Thaw();
    filledEmpty.Thaw();
}

int CompareLabels(wxPropertyGrid *, wxPGProperty *a, wxPGProperty *b) {
    const wxString &leftLabel = a->GetLabel();
    const wxString &rightLabel = b->GetLabel();
    // Only an occurrence field's name ends with ")".
    if (!leftLabel.EndsWith(")") && !rightLabel.EndsWith(")"))
        return leftLabel.CmpNoCase(rightLabel);
    const std::string left = nxgui::ToNarrow(leftLabel);
    const std::string right = nxgui::ToNarrow(rightLabel);
    std::string_view leftFirst = left;
    std::string_view rightFirst = right;
    const int leftNumber = std::max(1, nxedi::TableMappings::OccurrenceOf(left, &leftFirst));
    const int rightNumber = std::max(1, nxedi::TableMappings::OccurrenceOf(right, &rightFirst));
    const int byFirst = nxgui::ToWx(leftFirst).CmpNoCase(nxgui::ToWx(rightFirst));
    return byFirst != 0 ? byFirst : leftNumber - rightNumber;
}

std::vector<int> SetFlag(nxedi::TableMappings &map, Flag flag, const std::string &fieldName, bool on) {
    std::vector<int> previous;
    for (int i = 0; i < map.FieldCount(); ++i) {
        nxedi::TableMapField &field = *map.Field(i);
        if (field.FieldName() != fieldName)
            continue;
        previous.push_back(FlagValue(field, flag));
        SetFieldFlag(field, flag, on ? 1 : 0);
    }
    return previous;
}

void Restore(nxedi::TableMappings &map, Flag flag, const std::string &fieldName, const std::vector<int> &previous) {
    std::size_t next = 0;
    for (int i = 0; i < map.FieldCount() && next < previous.size(); ++i) {
        nxedi::TableMapField &field = *map.Field(i);
        if (field.FieldName() == fieldName)
            SetFieldFlag(field, flag, previous[next++]);
    }
}

std::vector<int> SetLoopByCount(nxedi::TableMappings &map, int count) {
    std::vector<int> previous;
    bool set = false;
    for (int i = 0; i < map.FieldCount(); ++i) {
        nxedi::TableMapField &field = *map.Field(i);
        previous.push_back(field.Loop());
        // An occurrence field of repeated values is never a record's key: its values follow its first field's.
        const bool key =
            !set && field.CurrentCount() == count && nxedi::TableMappings::OccurrenceOf(field.FieldName()) == 0;
        field.SetLoop(key ? 1 : 0);
        set = set || key;
    }
    return previous;
}

void RestoreLoops(nxedi::TableMappings &map, const std::vector<int> &previous) {
    for (int i = 0; i < map.FieldCount() && static_cast<std::size_t>(i) < previous.size(); ++i)
        map.Field(i)->SetLoop(previous[static_cast<std::size_t>(i)]);
}

std::string FieldName(const wxPGProperty &property) {
    return nxgui::ToNarrow(property.GetLabel());
}

std::vector<int> RecordCounts(const nxedi::TableMappings &map) {
    std::set<int> counts;
    for (int i = 0; i < map.FieldCount(); ++i) {
        const int count = map.Field(i)->CurrentCount();
        if (count > 0 && nxedi::TableMappings::OccurrenceOf(map.Field(i)->FieldName()) == 0)
            counts.insert(count);
    }
    return {counts.begin(), counts.end()};
}

} // namespace MapView
