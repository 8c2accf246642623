/*
 * Moves the desktop settings between a StoredSettings and config.ini through nxco::ConfigFile.
 * Reader and writer share the key constants below, so a key renamed there changes both directions
 * at once, and values saved under the old name are no longer found. Numbers that a hand edit could
 * spoil, the column widths and the output factor, are checked on reading only; the writer stores
 * what it is given. The frame keys are handled as one group, governed by hasFrame.
 */
#include "desktop/DesktopSettings.h"

#include "common/ConfigFile.h"
#include "common/ExceptionCo.h"

#include <algorithm>

namespace {

// The keys of config.ini, in the order in which they are written; the repeats switch and the output factor, added
// later, come after the pane layout.
constexpr const char *kValidate = "validate";
constexpr const char *kEnvelopeFields = "envelopeFields";
constexpr const char *kQualifierFields = "qualifierFields";
constexpr const char *kVerticalView = "verticalView";
constexpr const char *kAutoSelectMap = "autoSelectMap";
constexpr const char *kCurrMapName = "currMapName";
constexpr const char *kCurrOutputFormat = "currOutputFormat";
constexpr const char *kCurrOutputFile = "currOutputFile";
constexpr const char *kFirstColSize = "firstColSize";
constexpr const char *kAutoSizeFirst = "autoSizeFirst";
constexpr const char *kDataColsSize = "dataColsSize";
constexpr const char *kFramePosX = "frame.posx";
constexpr const char *kFramePosY = "frame.posy";
constexpr const char *kFrameWidth = "frame.width";
constexpr const char *kFrameHeight = "frame.height";
constexpr const char *kFrameMaximized = "frame.maximized";
constexpr const char *kAuiPerspective = "auiPerspective";
constexpr const char *kRepeatFields = "repeatFields";
constexpr const char *kMaxOutputFactor = "maxOutputFactor";

constexpr const char *kDefaultOutputFormat = "None";

// Column widths beyond the column sizes dialog's range would make the grid's column positions overflow; a
// hand-edited value is kept within 0 (a missing key) and the dialog's largest width.
constexpr int kWidestColumn = 500;

// Limits the value from both sides: -20 becomes 0, 800 becomes 500, and 250 stays as it is.
int ColumnWidth(const nxco::ConfigFile &file, const char *key) {
    return std::clamp(file.GetIntValue(key), 0, kWidestColumn);
}

//! The output factor: a whole number of up to nine digits, else (missing, hand-edited) the default, so that a
//! broken value never lifts the limit.
int OutputFactor(const nxco::ConfigFile &file) {
    const std::string text = file.GetValueOr(kMaxOutputFactor, "");
    // Nine digits reach at most 999999999, which fits an int, so std::stoi below can neither
    // overflow nor meet text it cannot parse. Its exceptions are not nxco::ExceptionCo and would
    // pass the reader's catch. A sign, a space or a decimal point also leads to the default, while
    // "0" passes and means no limit.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return nxedi::TranslationOptions::kDefaultMaxOutputFactor;
    return std::stoi(text);
}

} // namespace

bool ReadSettingsFile(const std::string &path, StoredSettings &stored) {
    try {
        // Opened before anything is assigned, so a failure here reaches the catch with `stored`
        // untouched.
        const nxco::ConfigFile file(path);
        DesktopSettings &settings = stored.settings;
        // A missing key replaces even a default of true with false: the struct's initial values
        // survive only when the whole file is unreadable, not when single keys are absent.
        settings.validate = file.GetBoolValue(kValidate);
        settings.envelopeFields = file.GetBoolValue(kEnvelopeFields);
        settings.qualifierFields = file.GetBoolValue(kQualifierFields);
        settings.verticalView = file.GetBoolValue(kVerticalView);
        settings.autoSelectMap = file.GetBoolValue(kAutoSelectMap);
        settings.currMapName = file.GetValue(kCurrMapName);
        settings.currOutputFormat = file.GetValueOr(kCurrOutputFormat, kDefaultOutputFormat);
        settings.currOutputFile = file.GetValueOr(kCurrOutputFile, "");
        settings.autoSizeFirst = file.GetBoolValue(kAutoSizeFirst);
        settings.firstColSize = ColumnWidth(file, kFirstColSize);
        settings.dataColsSize = ColumnWidth(file, kDataColsSize);

        // The width doubles as the marker for the whole group: when it is missing or 0, the other
        // frame keys are not read, and `frame` and `maximized` keep what they held. Callers must
        // look at hasFrame before using them.
        stored.hasFrame = file.GetIntValue(kFrameWidth) != 0;
        if (stored.hasFrame) {
            stored.frame.height = file.GetIntValue(kFrameHeight);
            stored.frame.width = file.GetIntValue(kFrameWidth);
            stored.frame.posy = file.GetIntValue(kFramePosY);
            stored.frame.posx = file.GetIntValue(kFramePosX);
            stored.maximized = file.GetBoolValue(kFrameMaximized);
        }
        stored.auiPerspective = file.GetValue(kAuiPerspective);
        settings.repeatFields = file.GetBoolValue(kRepeatFields);
        settings.maxOutputFactor = OutputFactor(file);
        return true;
    } catch (const nxco::ExceptionCo &) {
        return false;
    }
}

void WriteSettingsFile(const std::string &path, const StoredSettings &stored) {
    const DesktopSettings &settings = stored.settings;
    // Starts from an empty ConfigFile instead of loading the old one, so a key that is not set
    // below does not carry over from the previous config.ini. A new setting needs a line here as
    // well as in ReadSettingsFile.
    nxco::ConfigFile file;
    file.SetBoolValue(kValidate, settings.validate);
    file.SetBoolValue(kEnvelopeFields, settings.envelopeFields);
    file.SetBoolValue(kQualifierFields, settings.qualifierFields);
    file.SetBoolValue(kVerticalView, settings.verticalView);
    file.SetBoolValue(kAutoSelectMap, settings.autoSelectMap);
    file.SetValue(kCurrMapName, settings.currMapName);
    file.SetValue(kCurrOutputFormat, settings.currOutputFormat);
    file.SetValue(kCurrOutputFile, settings.currOutputFile);
    file.SetIntValue(kFirstColSize, settings.firstColSize);
    file.SetBoolValue(kAutoSizeFirst, settings.autoSizeFirst);
    file.SetIntValue(kDataColsSize, settings.dataColsSize);
    // Without a frame the keys are left out entirely, and the next read then sees width 0 and
    // reports hasFrame as false.
    if (stored.hasFrame) {
        file.SetIntValue(kFramePosX, stored.frame.posx);
        file.SetIntValue(kFramePosY, stored.frame.posy);
        file.SetIntValue(kFrameWidth, stored.frame.width);
        file.SetIntValue(kFrameHeight, stored.frame.height);
        file.SetBoolValue(kFrameMaximized, stored.maximized);
    }
    file.SetValue(kAuiPerspective, stored.auiPerspective);
    file.SetBoolValue(kRepeatFields, settings.repeatFields);
    file.SetIntValue(kMaxOutputFactor, settings.maxOutputFactor);
    file.Save(path);
}
